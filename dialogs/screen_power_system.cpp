/*
 * Loads and saves the screen power settings file and sends the open and close commands through the
 * installed controller. LoadConfig always starts from the built-in settings, so every failure
 * still leaves a complete set, and it records in notice_ what the operator must be told. A
 * successful SaveConfig clears that notice. SaveSettings combines SetSettings with SaveConfig and
 * rolls back when the write fails. Send hands the current settings to the controller before each
 * command, so edited settings reach it without creating a new one.
 */
#include "dialogs/screen_power_system.h"

#include "corlane/file_store.h"
#include "model/model_log.h"

namespace {

namespace store = qz::vok::file_store;

constexpr char kNetNotServed[] = "网络通信功能正在开发过程中，请通过串口通信方式来对大屏进行控制!";
constexpr char kOpenFailed[] = "打开屏幕失败，请重试!";
constexpr char kCloseFailed[] = "关闭屏幕失败，请重试!";
constexpr char kDamagedKept[] =
    "大屏配置文件 TVConfig.pro 无法读取，现显示默认设置；原文件已保留为 TVConfig.pro.bad，确定后将被替换";
constexpr char kDamagedNotKept[] =
    "大屏配置文件 TVConfig.pro 无法读取，现显示默认设置；原文件无法另存，保持原样，不会被覆盖";
constexpr char kUnreadable[] = "大屏配置文件 TVConfig.pro 无法读取，现显示默认设置；原文件保持原样，不会被覆盖";

} // namespace

bool CLargeScreenSystem::LoadConfig()
{
    // Reset before reading, so the missing and failing cases below need no settings work of their
    // own.
    settings_ = BuiltInScreenPowerSettings();
    notice_.clear();
    const std::string path = TvConfigPath();
    const store::read_result file = store::read_file(path);
    // A missing file is no fault: there is no notice and no log.
    if (file.status == store::read_status::missing)
        return false;
    if (file.status == store::read_status::unreadable) {
        ReportModelDamage(path, "screen power settings " + path + " not loaded (" + file.error +
                                    "); built-in settings used, the file is left as it is");
        notice_ = kUnreadable;
        return false;
    }
    std::string reason;
    ScreenPowerSettings loaded;
    // A file that reads but does not parse is copied aside by keep_as_bad. The notice tells
    // whether that copy exists, and so whether a later save may overwrite the original.
    if (!ParseTvConfig(file.bytes, loaded, reason)) {
        // Left in place, and kept aside before the operator's confirmed
        // settings replace it; where it cannot be kept it is never replaced.
        const store::keep_result kept = store::keep_as_bad(path, file.bytes);
        ReportModelDamage(path, "screen power settings " + path + " not loaded (" + reason +
                                    "); built-in settings used; " + kept.text);
        notice_ = kept.kept ? kDamagedKept : kDamagedNotKept;
        return false;
    }
    settings_ = std::move(loaded);
    return true;
}

bool CLargeScreenSystem::SaveConfig()
{
    std::string error;
    if (store::replace_file(TvConfigPath(), WriteTvConfig(settings_), error)) {
        notice_.clear();
        return true;
    }
    LogModelError("screen power settings not saved: " + error);
    return false;
}

bool CLargeScreenSystem::SaveSettings(const ScreenPowerSettings& settings)
{
    // Copied before SetSettings, which also fixes the serial fields, so a rollback restores them
    // exactly.
    const ScreenPowerSettings previous = settings_;
    SetSettings(settings);
    if (SaveConfig())
        return true;
    settings_ = previous;
    return false;
}

void CLargeScreenSystem::SetTV(ITV* tv)
{
    // ReleaseTV as deleter frees the controller through its own Release. Reassigning tv_ drops the
    // previous controller the same way.
    tv_ = std::shared_ptr<ITV>(tv, &ReleaseTV);
}

void CLargeScreenSystem::SetSettings(const ScreenPowerSettings& settings)
{
    settings_ = settings;
    settings_.serial.parity = 0;
    settings_.serial.byteSize = 8;
    settings_.serial.stopBits = 0;
}

std::vector<TvModelEntry> CLargeScreenSystem::GetModelList() const
{
    std::vector<TvModelEntry> list;
    // Entries come out in the map's key order.
    for (const auto& [id, entry] : settings_.models)
        list.push_back(entry);
    return list;
}

int CLargeScreenSystem::OpenScreen()
{
    return Send(settings_.openCmd, true);
}
int CLargeScreenSystem::CloseScreen()
{
    return Send(settings_.closeCmd, false);
}

int CLargeScreenSystem::Send(const std::string& command, bool open)
{
    // Only serial mode 0 sends. Network modes report 2 without touching the controller.
    if (settings_.commMode != 0)
        return 2;
    if (!tv_)
        return 1;
    tv_->SetSerialParams(settings_.serial);
    tv_->SetNetParams(settings_.ip, settings_.port, spare_);
    tv_->SetCommMode(settings_.commMode);
    const int result = open ? tv_->SendOpen(command.c_str()) : tv_->SendClose(command.c_str());
    // Any negative controller result counts as failure (1); zero or positive counts as done.
    return result < 0 ? 1 : 0;
}

const char* ScreenPowerFailureText(bool open, int result)
{
    // A result of 1, or any other non-zero value besides 2, picks the open or close failure text.
    if (result == 0)
        return nullptr;
    if (result == 2)
        return kNetNotServed;
    return open ? kOpenFailed : kCloseFailed;
}
