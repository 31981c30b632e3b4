/*
 * Holds a processor's settings behind the shared ProcessorLock. Each getter and setter takes that
 * lock for one field through ReadLocked or WriteLocked, while GetInflateRect and the version and
 * plan tables do their work under a single hold. OnTypeReply turns a device's "GP TYPE" answer
 * into a kind and a translated name, and marks the settings modified when they change.
 * CommitLocked and SnapshotLocked move the stored fields to and from ProcessorFileData; the caller
 * must already hold the lock, as the store does around a load or a save.
 */
#include "model/processor_settings.h"

#include <charconv>
#include <string_view>

#include "core/language_tr.h"
#include "model/model_types.h"
#include "model/processor_file.h"

namespace {

// One row of the reply table: the kind stored for that reply type and the name passed through Tr.
struct TypeReplyKind {
    int32_t kind;
    const char* name;
};

// Reply types 0 to 3 of "GP TYPE".
constexpr TypeReplyKind kTypeReplyKinds[] = {
    {8, "16x16处理器"},
    {10, "36x36处理器"},
    {7, "8x8处理器"},
    {8, "8x8Pro处理器"},
};
// Index of the last row; reply types above it, or below 0, are ignored by OnTypeReply.
constexpr int kTypeReply8x8Pro = 3;
constexpr std::string_view kTypeReplyPrefix = "GP TYPE";

// The reply type of a type reply; false when the line carries none.
bool ParseTypeReply(std::string_view line, int& type)
{
    // Only lines that start with the exact prefix pass. "GP TYPES 1" passes this test but fails
    // below, because 'S' is not a digit.
    if (line.substr(0, kTypeReplyPrefix.size()) != kTypeReplyPrefix)
        return false;
    line.remove_prefix(kTypeReplyPrefix.size());
    // Spaces or tabs may follow the prefix, or none. "GP TYPE 2", "GP TYPE\t2" and "GP TYPE2" all
    // give 2; a line that ends right after the prefix gives false.
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    line.remove_prefix(start);
    if (!line.empty() && line.front() == '+')
        line.remove_prefix(1);
    // from_chars reads the leading digits and an optional minus sign, and ignores what follows, so
    // "GP TYPE 1\r\n" gives 1. No digits, or a value beyond int, gives false.
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), type);
    return ec == std::errc();
}

using Guard = std::lock_guard<std::mutex>;

} // namespace

ProcessorSettings::ProcessorSettings(CQelProcessor& owner, std::shared_ptr<ProcessorLock> lock)
    : owner_(owner), lock_(std::move(lock))
{
}

int32_t ProcessorSettings::GetKind() const
{
    return ReadLocked(lock_, kind_);
}

void ProcessorSettings::SetKind(int32_t kind)
{
    WriteLocked(lock_, kind_, kind);
}

std::string ProcessorSettings::GetName() const
{
    return ReadLocked(lock_, name_);
}

void ProcessorSettings::SetName(const std::string& name)
{
    WriteLocked(lock_, name_, name);
}

int32_t ProcessorSettings::GetObm() const
{
    return ReadLocked(lock_, obm_);
}

void ProcessorSettings::SetObm(int32_t obm)
{
    WriteLocked(lock_, obm_, obm);
}

int32_t ProcessorSettings::GetAuthorization() const
{
    return ReadLocked(lock_, authorization_);
}

void ProcessorSettings::SetAuthorization(int32_t value)
{
    WriteLocked(lock_, authorization_, value);
}

int32_t ProcessorSettings::GetSourceScaler() const
{
    return ReadLocked(lock_, sourceScaler_);
}

void ProcessorSettings::SetSourceScaler(int32_t scaler)
{
    WriteLocked(lock_, sourceScaler_, scaler);
}

ProcessorSettings::Connection ProcessorSettings::GetConnection() const
{
    return ReadLocked(lock_, connection_);
}

void ProcessorSettings::SetConnection(const Connection& connection)
{
    WriteLocked(lock_, connection_, connection);
}

std::string ProcessorSettings::GetSerialDevice() const
{
    const Connection connection = GetConnection();
    // With auto-detect on (1), the device found by the port search is used instead of the stored
    // one; any other value uses the stored device.
    return connection.serialAutoDetect == 1 ? connection.serialDeviceInUse : connection.serialDevice;
}

ProcessorSettings::AppOptions ProcessorSettings::GetAppOptions() const
{
    return ReadLocked(lock_, app_);
}

void ProcessorSettings::SetAppOptions(const AppOptions& options)
{
    WriteLocked(lock_, app_, options);
}

Rect ProcessorSettings::GetInflateRect() const
{
    // Both fields are read under one hold, so they form a consistent pair. Unless obm is 1 and
    // inflating is enabled (1), the result is an empty rect.
    Guard guard(lock_->mutex);
    if (obm_ == 1 && app_.inflateEnable == 1)
        return app_.inflateRect;
    return Rect{};
}

uint32_t ProcessorSettings::GetChannelId() const
{
    return ReadLocked(lock_, channelId_);
}

void ProcessorSettings::SetChannelId(uint32_t id)
{
    WriteLocked(lock_, channelId_, id);
}

bool ProcessorSettings::IsStatusPollEnabled() const
{
    return ReadLocked(lock_, statusPoll_);
}

void ProcessorSettings::SetStatusPoll(bool enabled)
{
    WriteLocked(lock_, statusPoll_, enabled);
}

bool ProcessorSettings::IsModified() const
{
    return ReadLocked(lock_, modified_);
}

void ProcessorSettings::SetModified(bool modified)
{
    WriteLocked(lock_, modified_, modified);
}

void ProcessorSettings::OnTypeReply(const std::string& line)
{
    int type = 0;
    const bool readable = ParseTypeReply(line, type);
    Guard guard(lock_->mutex);
    // The raw line is kept for GetTypeReplyText even when it carries no usable type.
    typeReply_ = line;
    // A line without a readable type tells nothing about the device.
    if (!readable || type < 0 || type > kTypeReply8x8Pro)
        return;
    // Example: type 2 maps to kind 7. When the kind is already 7, nothing else changes and
    // modified keeps its value.
    const TypeReplyKind& entry = kTypeReplyKinds[type];
    // Type 3 shares kind 8 with type 0, so an equal kind does not show that the name already
    // matches. For type 3, the kind and name are rewritten and modified is set on every reply.
    if (type != kTypeReply8x8Pro && kind_ == entry.kind)
        return;
    modified_ = true;
    kind_ = entry.kind;
    name_ = Tr(entry.name).toStdString();
}

std::string ProcessorSettings::GetTypeReplyText() const
{
    return ReadLocked(lock_, typeReply_);
}

bool ProcessorSettings::AddFpgaVersion(int32_t key, const std::string& text)
{
    Guard guard(lock_->mutex);
    // emplace leaves an existing key's text as it was and gives false, so the first text stored
    // for a key stays.
    return fpgaVersions_.emplace(key, text).second;
}

void ProcessorSettings::ClearFpgaVersions()
{
    Guard guard(lock_->mutex);
    fpgaVersions_.clear();
}

ProcessorSettings::VersionTable ProcessorSettings::GetFpgaVersions() const
{
    return ReadLocked(lock_, fpgaVersions_);
}

bool ProcessorSettings::AddFirmwareVersion(int32_t key, const std::string& text)
{
    Guard guard(lock_->mutex);
    return firmwareVersions_.emplace(key, text).second;
}

void ProcessorSettings::ClearFirmwareVersions()
{
    Guard guard(lock_->mutex);
    firmwareVersions_.clear();
}

ProcessorSettings::VersionTable ProcessorSettings::GetFirmwareVersions() const
{
    return ReadLocked(lock_, firmwareVersions_);
}

std::string ProcessorSettings::GetPlanName(int32_t slot) const
{
    Guard guard(lock_->mutex);
    const auto it = planNames_.find(slot);
    // A slot with no stored name reads as its number, e.g. slot 3 as "3".
    return it != planNames_.end() ? it->second : std::to_string(slot);
}

void ProcessorSettings::SetPlanName(int32_t slot, const std::string& name)
{
    // Slots outside the plan range are dropped without a save.
    if (slot < CQelProcessor::kFirstPlanSlot || slot > CQelProcessor::kLastPlanSlot)
        return;
    {
        Guard guard(lock_->mutex);
        planNames_[slot] = CutPlanName(name);
    }
    // Called only after the guard's scope has closed. The store takes its file lock only while no
    // processor lock is held, so the save must not start under this hold.
    owner_.SavePro();
}

void ProcessorSettings::CommitLocked(const ProcessorFileData& d)
{
    kind_ = d.kind;
    name_ = d.name;
    obm_ = d.obm;
    authorization_ = d.authorization;
    app_ = d.app;
    // Kept across the commit; assigning the file's connection would otherwise replace the in-use
    // device.
    const std::string inUse = connection_.serialDeviceInUse;
    connection_ = d.connection;
    connection_.serialDeviceInUse = inUse; // found by the port search, not stored
    sourceScaler_ = d.sourceScaler;
    planNames_ = d.planNames;
}

void ProcessorSettings::SnapshotLocked(ProcessorFileData& d) const
{
    // Only the fields the file holds are copied. The type reply, the version tables, the channel
    // id, the poll flag and the modified flag stay out of it.
    d.kind = kind_;
    d.name = name_;
    d.obm = obm_;
    d.authorization = authorization_;
    d.app = app_;
    d.connection = connection_;
    d.sourceScaler = sourceScaler_;
    d.planNames = planNames_;
}
