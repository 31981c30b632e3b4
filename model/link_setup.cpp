/*
 * Keeps the three hooks the link set-up calls into, plus the set of processors with a message
 * open, as globals behind one mutex. Each caller copies the hook under that lock and calls the
 * copy only after releasing it, so a hook may itself install hooks or show a message without
 * deadlocking.
 */
#include "model/link_setup.h"

#include "model/model_log.h"

#include <mutex>
#include <set>

namespace {

std::mutex g_hookMutex;
LinkReceiverFactory g_receiverFactory;
LinkMessageBox g_messageBox;
RequestWaitHook g_requestWait;
std::set<uint32_t> g_openMessages; // the processors with a message open; guarded by g_hookMutex

} // namespace

void SetLinkReceiverFactory(LinkReceiverFactory factory)
{
    std::lock_guard guard(g_hookMutex);
    g_receiverFactory = std::move(factory);
}

void SetLinkMessageBox(LinkMessageBox show)
{
    std::lock_guard guard(g_hookMutex);
    g_messageBox = std::move(show);
}

LinkReceiver MakeLinkReceiver(const std::weak_ptr<CQelProcessor>& processor, uint32_t channelId)
{
    LinkReceiverFactory factory;
    {
        std::lock_guard guard(g_hookMutex);
        factory = g_receiverFactory;
    }
    return factory ? factory(processor, channelId) : LinkReceiver();
}

void ShowLinkMessage(uint32_t processorId, const std::string& text)
{
    LinkMessageBox show;
    {
        std::lock_guard guard(g_hookMutex);
        // The id is marked open only while a box is installed; a second message for an id already
        // in the set is only logged and its box is not called.
        if (g_messageBox && !g_openMessages.insert(processorId).second) {
            LogModelWarning(text + " (not shown: a message about this processor is still open)");
            return;
        }
        show = g_messageBox;
    }
    LogModelWarning(text);
    if (show)
        show(text, LinkMessageHold(nullptr, [processorId](void*) {
                 std::lock_guard guard(g_hookMutex);
                 g_openMessages.erase(processorId);
             }));
}

void SetRequestWaitHook(RequestWaitHook hook)
{
    std::lock_guard guard(g_hookMutex);
    g_requestWait = std::move(hook);
}

void NoteRequestWait()
{
    RequestWaitHook hook;
    {
        std::lock_guard guard(g_hookMutex);
        hook = g_requestWait;
    }
    if (hook)
        hook();
}
