/*
 * Copies the backend's entries into a cache once, answers integer reads from it, and sends each
 * change to the cache first and then the backend. Records have no cache: each call on them goes to
 * the backend. A PrefsError during construction reaches the caller, while later failed reads and
 * writes are logged here, so the cache can be ahead of the disk.
 */
#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsBackend.h"
#include "engine/prefs/SqlitePrefsBackend.h"

namespace eng {

Prefs::Prefs(std::unique_ptr<PrefsBackend> backend, const KeyRanges& ranges) : backend_(std::move(backend)) {
    const std::string where = backend_->location();
    for (auto& [key, value] : backend_->allEntries()) {
        // A key without a range passes with any int. With a range of 0 to 10, a stored 11 is
        // skipped, so HasKey says false and GetInt gives 0.
        if (const ValueRange r = ranges.Of(key); !r.Contains(value)) {
            Log::Warning("preference \"" + key + "\"" + (where.empty() ? "" : " in " + where) + " holds " +
                         std::to_string(value) + ", outside " + std::to_string(r.min) + " to " +
                         std::to_string(r.max) + "; read as never written");
            continue;
        }
        // Moving the key empties it, so this must come after the warning has used it.
        cache_.emplace(std::move(key), value);
    }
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
    // The games cannot act on a failed write, so the run goes on with the value in memory and
    // the log says what did not reach the disk.
    cache_[key] = value;
    try {
        backend_->set(key, value);
    } catch (const PrefsError& e) {
        Log::Error(e.what());
    }
    if (afterWrite) afterWrite();
}

void Prefs::RaiseInt(const std::string& key, int value) {
    // HasKey is needed because GetInt reads a missing key as 0, which would drop a first value of
    // 0 or -5. With 7 stored, 3 and 7 return without a write and 8 is stored.
    if (HasKey(key) && GetInt(key) >= value) return;
    SetInt(key, value);
}

void Prefs::DeleteAll() {
    cache_.clear();
    try {
        backend_->deleteAll();
    } catch (const PrefsError& e) {
        Log::Error(e.what());
    }
    // A first launch has no game in progress either.
    try {
        // In a try of its own, so a failure to erase the values does not leave the records in
        // place.
        backend_->eraseAllRecords();
    } catch (const PrefsError& e) {
        Log::Error(e.what());
    }
    if (afterWrite) afterWrite();
}

bool Prefs::HasKey(const std::string& key) const { return cache_.count(key) != 0; }

std::vector<std::pair<std::string, int>> Prefs::All() const { return {cache_.begin(), cache_.end()}; }

SavedRecordRead Prefs::ReadRecord(const std::string& slot) const {
    try {
        return backend_->readRecord(slot);
    } catch (const PrefsError& e) {
        // Unreadable is as good as absent for the game; the log says why.
        Log::Error(e.what());
        return {};
    }
}

bool Prefs::WriteRecord(const std::string& slot, int version, std::string_view data) {
    bool stored = true;
    try {
        backend_->writeRecord(slot, version, data);
    } catch (const PrefsError& e) {
        Log::Error(e.what());
        stored = false;
    }
    // A failed record has no copy in memory to fall back on, so the caller is told and the hook is
    // skipped.
    if (stored && afterWrite) afterWrite();
    return stored;
}

void Prefs::EraseRecord(const std::string& slot) {
    try {
        backend_->eraseRecord(slot);
    } catch (const PrefsError& e) {
        Log::Error(e.what());
    }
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
