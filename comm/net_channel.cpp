/*
 * Base-class behaviour for a processor link. Send copies the text into a binblock and hands it to
 * the concrete SendBlock. SendWritten turns a successful Send into a time, and GetSetting reads
 * the settings tree with a literal key.
 */
#include "comm/net_channel.h"

#include <boost/property_tree/ptree.hpp>

CNetChannel::CNetChannel(CNetManager* owner, std::string name)
    : owner_(owner), name_(std::move(name)), settings_(std::make_unique<boost::property_tree::ptree>())
{
}

CNetChannel::~CNetChannel() = default;

bool CNetChannel::Send(int tag, std::string_view text)
{
    qz::vok::binblock unit(text.data(), static_cast<uint32_t>(text.size()));
    return SendBlock(tag, unit);
}

std::optional<platform::TimePoint> CNetChannel::SendWritten(int tag, std::string_view text, platform::Duration,
                                                            uint64_t session)
{
    // A nonzero session that is not the current one refuses the text before Send runs. Here the
    // limit is not waited on, so the time given is the moment Send returned.
    if ((session != 0 && session != Session()) || !Send(tag, text))
        return std::nullopt;
    return platform::Now();
}

std::string CNetChannel::GetSetting(const std::string& key, const std::string& fallback) const
{
    // Keys are plain names: a key with a '.' must not become a tree path.
    auto value = settings_->get_optional<std::string>(boost::property_tree::ptree::path_type(key, '\0'));
    return value ? *value : fallback;
}
