// The stored-length forms of the repository queries the process has run, by their text.
#include "StoredLengthQueries.h"

namespace {

// Far more than the distinct query texts of a run; texts that carry a key as a
// literal are distinct per key, and the memory they take stays bounded.
constexpr std::size_t kMostTexts = 4096;

}  // namespace

StoredLengthQueries& StoredLengthQueries::Instance() {
    static StoredLengthQueries known;
    return known;
}

std::optional<StoredLengthQuery> StoredLengthQueries::Find(const CString& sql) {
    const std::lock_guard lock(mutex_);
    const auto found = queries_.find(sql.str());
    if (found == queries_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void StoredLengthQueries::Remember(const CString& sql, const StoredLengthQuery& query) {
    const std::lock_guard lock(mutex_);
    if (queries_.size() >= kMostTexts) {
        queries_.clear();
    }
    queries_[sql.str()] = query;
}

void StoredLengthQueries::Forget(const CString& sql) {
    const std::lock_guard lock(mutex_);
    queries_.erase(sql.str());
}
