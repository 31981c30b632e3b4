#pragma once
// Number fields take digits as they are typed or pasted and nothing else,
// so a letter never enters one; what the number may be is checked by its
// owner when the value is taken, never on a keystroke.
class QLineEdit;

// Gives the edit its filter; with `minus`, a leading minus sign passes too.
void FilterDigits(QLineEdit* edit, bool minus = false);
