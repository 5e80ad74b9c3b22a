#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/prefs/MemoryPrefsBackend.h"
#include "engine/prefs/SqlitePrefsBackend.h"

namespace eng {

Prefs::Prefs(std::unique_ptr<PrefsBackend> backend, const KeyRanges& ranges) : backend_(std::move(backend)) {
    const std::string where = backend_->location();
    const std::string in = where.empty() ? "" : " in " + where;
    LogBudget warnings;
    for (auto& [key, value] : backend_->allEntries()) {
        if (const ValueRange r = ranges.Of(key); !r.Contains(value)) {
            if (warnings.Next())
                Log::Warning("preference " + LogQuoted(key) + in + " holds " + std::to_string(value) + ", outside " +
                             std::to_string(r.min) + " to " + std::to_string(r.max) + "; read as never written");
            continue;
        }
        cache_.emplace(std::move(key), value);
    }
    warnings.Finish("preferences" + in + " hold values outside their ranges; read as never written");
}

Prefs::~Prefs() {
    // Not afterWrite: what it reaches may already be gone while the host shuts down.
    if (!backend_ || !HasUnsaved()) return;
    if (WriteUnsaved()) {
        WriteWorked();
        return;
    }
    Log::Warning("the last preference changes" + (Location().empty() ? std::string() : " to " + Location()) +
                 " were never written: the disk did not take them");
}

Prefs Prefs::OpenFile(const std::filesystem::path& dataDir, const KeyRanges& ranges) {
    return Prefs(SqlitePrefsBackend::Open(dataDir), ranges);
}

Prefs Prefs::InMemory() { return Prefs(std::make_unique<MemoryPrefsBackend>()); }

int Prefs::GetInt(const std::string& key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? 0 : it->second;
}

void Prefs::SetInt(const std::string& key, int value) {
    // The games cannot act on a failed write, so the run goes on with the value in memory
    // until the disk takes it.
    cache_[key] = value;
    unsaved_[key] = value;
    if (WriteUnsaved()) WriteWorked();
    if (afterWrite) afterWrite();
}

bool Prefs::WriteUnsaved() {
    try {
        if (eraseUnsaved_) {
            backend_->deleteAll();
            backend_->eraseAllRecords();
            eraseUnsaved_ = false;
        }
        while (!unerasedRecords_.empty()) {
            backend_->eraseRecord(*unerasedRecords_.begin());
            unerasedRecords_.erase(unerasedRecords_.begin());
        }
        while (!unsaved_.empty()) {
            auto first = unsaved_.begin();
            backend_->set(first->first, first->second);
            unsaved_.erase(first);
        }
        return true;
    } catch (const PrefsError& e) {
        WriteFailed(e);
        return false;
    }
}

void Prefs::WriteFailed(const PrefsError& e) {
    // A full disk fails every write of every game: the first one says so, the rest are held quietly.
    if (failing_) return;
    failing_ = true;
    Log::Warning(std::string(e.what()) + "; keeping the changes in memory until they can be written");
}

void Prefs::WriteWorked() {
    if (!failing_) return;
    failing_ = false;
    Log::Warning("preferences can be written to " + (Location().empty() ? std::string("the store") : Location()) +
                 " again; the changes kept in memory are stored");
}

void Prefs::RetryUnsaved() {
    if (HasUnsaved() && WriteUnsaved()) {
        WriteWorked();
        if (afterWrite) afterWrite();
    }
}

void Prefs::RaiseInt(const std::string& key, int value) {
    // HasKey is needed because GetInt reads a missing key as 0, which would drop a first value of
    // 0 or -5. With 7 stored, 3 and 7 return without a write and 8 is stored.
    if (HasKey(key) && GetInt(key) >= value) return;
    SetInt(key, value);
}

void Prefs::DeleteAll() {
    cache_.clear();
    // The erase covers everything still waiting; a first launch has no game in progress either.
    unsaved_.clear();
    unerasedRecords_.clear();
    eraseUnsaved_ = true;
    if (WriteUnsaved()) WriteWorked();
    if (afterWrite) afterWrite();
}

bool Prefs::HasKey(const std::string& key) const { return cache_.count(key) != 0; }

std::vector<std::pair<std::string, int>> Prefs::All() const { return {cache_.begin(), cache_.end()}; }

SavedRecordRead Prefs::ReadRecord(const std::string& slot) const {
    SavedRecordRead read;
    if (!eraseUnsaved_ && !unerasedRecords_.count(slot)) {  // else erased, though not yet on disk
        try {
            read = backend_->readRecord(slot);
        } catch (const PrefsError& e) {
            // Unreadable is as good as absent for the game; the log says why.
            Log::Error(e.what());
        }
    }
    if (recordTouched) recordTouched(slot, &read);
    return read;
}

bool Prefs::WriteRecord(const std::string& slot, int version, std::string_view data) {
    if (recordTouched) recordTouched(slot, nullptr);
    // What waits goes first: an erase still pending must not remove this newer record later.
    if (!WriteUnsaved()) return false;
    try {
        backend_->writeRecord(slot, version, data);
    } catch (const PrefsError& e) {
        WriteFailed(e);
        return false;
    }
    WriteWorked();
    if (afterWrite) afterWrite();
    return true;
}

void Prefs::EraseRecord(const std::string& slot) {
    // A game that ended must not come back as one to continue, so a refused erase waits too.
    if (recordTouched) recordTouched(slot, nullptr);
    unerasedRecords_.insert(slot);
    if (WriteUnsaved()) WriteWorked();
    if (afterWrite) afterWrite();
}

std::string Prefs::Location() const { return backend_->location(); }

// ---- the defaults of a backend that keeps no saved games ----

SavedRecordRead PrefsBackend::readRecord(const std::string&) const { return {}; }

void PrefsBackend::writeRecord(const std::string& slot, int, std::string_view) {
    // Throwing makes Prefs::WriteRecord return false, so a game is not told its record was kept.
    throw PrefsError("cannot store the saved game \"" + slot + "\": this store keeps none");
}

void PrefsBackend::eraseRecord(const std::string&) {}

void PrefsBackend::eraseAllRecords() {}

}  // namespace eng
