// ClientSupport: the synchronous facade over the template-engine client.
#pragma once

#include "CommonNonMfcLib/ObjectTypeNaming.h"
#include "Platform/Mfc/CString.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Orlevant {

struct TableInformationCompareResult;

// Orders texts by their case-insensitive comparison.
struct CaseInsensitiveCStringComparator {
    bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
};

}  // namespace Orlevant

namespace Orlevant::TemplateEngine {

// Owned by the repository-access object and made on first use; destroying it ends
// the template-engine service it started. Each call blocks until the service answers.
class ClientSupport {
public:
    class Impl;

    // Connects a client with the process-wide repository settings; starts no process.
    // Throws what converting the settings (std::range_error for a text that is no
    // valid UTF-8, std::out_of_range for a bad architecture) or connecting throws.
    ClientSupport(int logLevel, const CString& repositoryUserName);
    ClientSupport(const ClientSupport&) = delete;
    ClientSupport& operator=(const ClientSupport&) = delete;
    ~ClientSupport();

    // The calls below return false with the exception's text in error for every
    // standard exception of the request; result and names change only on success and
    // the service's log lines of the call are appended to logLines either way.
    // EvaluateSynchronous and GetReferencedVariablesSynchronous throw std::logic_error
    // "Invalid operation type: <code>" for a usage code other than 1-5, 7 and 8,
    // before anything is sent.
    bool EvaluateSynchronous(const CString& templateName, long objectKey, ObjectType objectType,
                             const CString& procedureName, std::uint32_t templateUsage, CString& result,
                             CString& error, std::vector<CString>& logLines);
    bool EvaluateAlterDDLSynchronous(const CString& templateName, long objectKey, ObjectType objectType,
                                     const TableInformationCompareResult& comparison, CString& result,
                                     CString& error, std::vector<CString>& logLines);
    // Adds the names (the first spelling of names equal but for case wins).
    bool GetReferencedVariablesSynchronous(const CString& templateName, long objectKey, ObjectType objectType,
                                           const CString& procedureName, std::uint32_t templateUsage,
                                           std::set<CString, CaseInsensitiveCStringComparator>& names,
                                           CString& error, std::vector<CString>& logLines);

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace Orlevant::TemplateEngine
