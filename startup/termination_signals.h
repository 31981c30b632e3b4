#pragma once

// SIGTERM, SIGINT and SIGHUP only note that a close was asked for and wake
// the UI thread through a pipe, whose read end it watches; it then closes
// the main window, so a signal takes the same orderly path as the operator
// closing it.
void InstallTerminationHandlers();
bool TerminationRequested();
void ClearTerminationRequest();
// How many termination signals came so far: a wait of the close that one
// more ends compares it with its value when the wait began.
unsigned TerminationSignalCount();
// Readable once a termination signal came, until drained; -1 when no pipe
// could be made.
int TerminationWakeFd();
void DrainTerminationWake();
