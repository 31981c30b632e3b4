#pragma once
// What the operator reads of a wait for a plan's inputs (plan/input_wait.h):
// the unread inputs' names, translated, for the wait window, the message
// that nothing was sent and the cycle runner's band.
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

// Up to `shown` of `names` as one line, then how many more: a window or
// band that names them never outgrows the screen, however many there are.
// One name past `shown` is named rather than counted, as it takes no more
// room than the count would.
QString NamesList(const std::vector<std::string>& names, size_t shown);
// A window's or message's `text` with a line below that names the unread
// inputs, when there are any.
QString WithUnreadNames(const QString& text, const std::vector<std::string>& names);
