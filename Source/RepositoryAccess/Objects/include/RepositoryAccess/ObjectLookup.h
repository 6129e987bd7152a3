// structVxlObjectLookup and ObjectLookupResult: the options and result of an object lookup.
#pragma once

#include <cstdint>

// Built by the caller for each lookup.
struct structVxlObjectLookup {
    // 0: an object by key, or by name when the key is below 1; 1: a source mapping
    // by its source-mapping key; any other value is refused.
    int lookupType = 0;
    bool quiet = false;            // keep the not-found text out of the trace
    bool basicOnly = false;        // the object row only
    bool resolveDatabase = false;  // the data warehouse's database for an unset target database
};

// The status of a lookup; on NotFound and Error the reason is in lastError.
struct ObjectLookupResult {
    enum Status : std::int32_t { Found = 0, NotFound = 1, Error = 2 };

    ObjectLookupResult() = default;
    ObjectLookupResult(Status value) : status(value) {}  // NOLINT: a result is its status
    friend bool operator==(const ObjectLookupResult& a, const ObjectLookupResult& b) = default;

    Status status = Found;
};
