/*
 * Loads, creates and saves the processor file and renames one source in it, through ProcessorStore
 * and the CQelProcessor calls that forward to it. A load parses the whole file before anything
 * changes. It then commits the settings, the wall and the records together under the processor's
 * lock, so readers see either the old model or the new one. A save snapshots the model under that
 * lock and writes outside it. The file mutex is taken with no processor lock held, and the
 * processor's lock is taken inside it, never the other way round.
 */
#include "model/processor_store.h"

#include "core/events.h"
#include "corlane/app_path.h"
#include "corlane/file_store.h"
#include "model/input_osd.h"
#include "model/model_log.h"
#include "model/model_types.h"
#include "model/net_type.h"
#include "model/pending_events.h"
#include "model/processor.h"
#include "model/processor_file.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"

namespace {

constexpr char kFileName[] = "Processor.pro";

namespace store = qz::vok::file_store;

using Guard = std::lock_guard<std::mutex>;

} // namespace

std::string CQelProcessor::ProFilePath()
{
    // The file sits in the hardware directory, as <hardware path>/Processor.pro.
    return qz::vok::path::GetHardwarePath() + "/" + kFileName;
}

ProcessorStore::ProcessorStore(CQelProcessor& owner) : owner_(owner) {}

bool ProcessorStore::LoadPro(const std::string& path)
{
    const store::read_result file = store::read_file(path);
    if (file.status == store::read_status::missing)
        return false; // a first start: the first save makes the file
    if (file.status == store::read_status::unreadable) {
        ReportModelDamage(path, "processor file " + path + " not loaded (" + file.error +
                                    "); it is left as it is and not replaced");
        return false;
    }
    ProcessorFileData data;
    std::string reason;
    if (!ParseProcessorFile(file.bytes, data, reason)) {
        ReportModelDamage(path, "processor file " + path + " not loaded (" + reason + "); " +
                                    store::keep_as_bad(path, file.bytes).text);
        return false;
    }
    if (!reason.empty()) {
        // Loaded as it was read; the file stays for a look before a save
        // replaces it.
        ReportModelDamage(path, "processor file " + path + " damaged (" + reason + "); " +
                                    store::keep_as_bad(path, file.bytes).text);
    }
    // The records are built from the parsed data before the lock is taken, so the lock is held
    // only while the results are committed.
    ProcessorRecords::Loaded records = owner_.records_->MakeLoaded(data);
    {
        // Settings, wall and records commit under one hold of the processor's lock, so no reader
        // sees a half-loaded model.
        Guard guard(owner_.lock_->mutex);
        CommitLocked(data);
        owner_.records_->CommitLocked(data, std::move(records));
    }
    // The input OSD loads after the lock is released.
    owner_.inputOsd_->Load();
    return true;
}

bool ProcessorStore::CreateFirstStartPro(const std::string& path)
{
    std::string error;
    // Only the created case loads the new file. An existing file gives false at once and is left
    // untouched, and a failed write falls through to the log.
    switch (store::create_file(path, WriteProcessorFile(FirstStartProcessorFile(), g_NetType.load()), error)) {
    case store::create_status::created: return LoadPro(path);
    case store::create_status::exists: return false;
    case store::create_status::failed: break;
    }
    LogModelError("first-start processor file not written: " + error);
    return false;
}

void ProcessorStore::CommitLocked(const ProcessorFileData& d)
{
    owner_.settings_->CommitLocked(d);
    owner_.wall_ = d.wall;
    // Each commit bumps the revision, even when the loaded wall equals the old one.
    ++owner_.wallRevision_;
}

ProcessorFileData ProcessorStore::SnapshotLocked() const
{
    ProcessorFileData d;
    owner_.records_->SnapshotLocked(d);
    owner_.settings_->SnapshotLocked(d);
    d.wall = owner_.wall_;
    return d;
}

bool ProcessorStore::SavePro()
{
    // Held for the whole save, so two saves never interleave their writes. The processor's lock is
    // taken inside it, and only for the snapshot.
    std::lock_guard<std::mutex> file(fileMutex_);
    ProcessorFileData data;
    {
        Guard guard(owner_.lock_->mutex);
        data = SnapshotLocked();
    }
    const std::string path = CQelProcessor::ProFilePath();
    std::string error;
    if (!store::replace_file(path, WriteProcessorFile(data, g_NetType.load()), error)) {
        LogModelError("processor file not saved: " + error);
        return false;
    }
    return true;
}

void ProcessorStore::SaveSigSrcsToPro(const std::string& name, uint32_t id)
{
    uint32_t processorId = kNoId;
    {
        Guard guard(owner_.lock_->mutex);
        // An unknown id stops here: the file is not touched and no event is posted.
        if (!owner_.records_->RenameSigSrcLocked(id, name))
            return;
        // Read under the same hold for the event posted at the end, since the lock is released
        // before the file step.
        processorId = owner_.lock_->processorId;
    }
    {
        // Taken only after the processor's lock has been released, which keeps the lock order.
        std::lock_guard<std::mutex> file(fileMutex_);
        const std::string path = CQelProcessor::ProFilePath();
        store::read_result stored = store::read_file(path);
        std::string reason;
        // When the file is missing or unreadable, or RenameSourceInFile refuses it, the file is
        // left as it is. The rename still stands in memory and the event is still posted.
        if (stored.status == store::read_status::ok && RenameSourceInFile(stored.bytes, id, name, reason)) {
            std::string error;
            if (!store::replace_file(path, stored.bytes, error))
                LogModelError("source " + std::to_string(id) + " not renamed in the file: " + error);
        }
    }
    PostEvent(new CSigSrcRenameEvent(static_cast<int32_t>(processorId), static_cast<int32_t>(id)));
}

// The processor's names for its file.

bool CQelProcessor::LoadPro(const std::string& path)
{
    return store_->LoadPro(path);
}

bool CQelProcessor::CreateFirstStartPro(const std::string& path)
{
    return store_->CreateFirstStartPro(path);
}

bool CQelProcessor::SavePro()
{
    return store_->SavePro();
}

void CQelProcessor::SaveSigSrcsToPro(const std::string& name, uint32_t id)
{
    store_->SaveSigSrcsToPro(name, id);
}
