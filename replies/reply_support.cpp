/*
 * Helpers shared by the reply parsers: finding the processor of a channel, logging, building
 * translated text and stripping line ends.
 */
#include "replies/reply_support.h"

#include "context/context.h"
#include "core/language_tr.h"
#include "core/program_log.h"
#include "core/text_helpers.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"

std::shared_ptr<CQelProcessor> FindReplyProcessor(uint32_t channelId)
{
    const auto manager = CQelContext::GetProMan();
    // With no processor manager, for example before one exists, every channel gives an empty
    // pointer.
    return manager ? manager->FindByChannel(channelId) : nullptr;
}

uint64_t ReplySession(const CQelProcessor& processor)
{
    return processor.link().Session();
}

void LogReplyEvent(const std::string& text)
{
    CQelContext::GetLog()->event("%s", text.c_str());
}

void LogReplyError(const std::string& text)
{
    CQelContext::GetLog()->error("%s", text.c_str());
}

bool RefuseReply(const std::string& what, const std::string& line)
{
    // The line end is stripped so the log entry stays on one line.
    LogReplyError("Damaged reply refused, " + what + ": " + WithoutLineEnd(line));
    return false;
}

std::string TranslatedText(const char* chinese, std::initializer_list<std::string> args)
{
    QString text = Tr(chinese);
    // QString::arg fills the lowest-numbered marker left, so the args fill %1, %2 and so on in
    // order; {"2", "v1"} turns "输入板%1:%2" into board 2 with version v1.
    for (const std::string& arg : args)
        text = text.arg(QString::fromStdString(arg));
    return CStringToStd(text);
}

std::string WithoutLineEnd(const std::string& line)
{
    // Only a full CR LF pair is removed: a line ending in a lone "\n" keeps it.
    return line.ends_with("\r\n") ? line.substr(0, line.size() - 2) : line;
}
