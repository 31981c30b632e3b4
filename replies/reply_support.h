#pragma once
// What the reply parsers share: the processor of a channel, the program
// log and the translated words they put into names.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

class CQelProcessor;

// The processor that owns the channel; empty when there is no processor
// manager or no processor has that channel.
std::shared_ptr<CQelProcessor> FindReplyProcessor(uint32_t channelId);

// The processor's link session, in which a size its reply gives is read
// (CQelSigSrc::SetReadSession).
uint64_t ReplySession(const CQelProcessor& processor);

void LogReplyEvent(const std::string& text);
void LogReplyError(const std::string& text);
// Logs a damaged reply, `what` saying why, and gives false: the reply
// changes nothing.
bool RefuseReply(const std::string& what, const std::string& line);

// A text of the user interface, translated, its %1, %2... filled with
// `args` in order, as narrow (UTF-8) text.
std::string TranslatedText(const char* chinese, std::initializer_list<std::string> args = {});

// The line without its CR LF, for log lines.
std::string WithoutLineEnd(const std::string& line);
