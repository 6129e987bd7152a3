// The synchronous facade over the template-engine client: blocking calls with CString texts.
#include "TemplateEngine/ClientSupport.h"

#include "ClientSupportImpl.h"
#include "TemplateEngine/TemplateRequest.h"

#include <stdexcept>

namespace Orlevant::TemplateEngine {

// Builds a TemplateRequest for each call, hands it to the shared Impl and waits for the reply
// inside a lambda. The futures are consumed there with get(), so a service failure surfaces where
// InvokeTemplateClientHelper can turn it into false and an error text. The low byte of the packed
// usage picks the request: 0x31 is '1' and gives a ProcedureRequest, 0x33 is '3' and gives an
// ObjectRequest, which leaves out the procedure name. A code outside the switch throws before the
// helper runs, so the caller sees std::logic_error instead of false.
TemplateRequest MakeTemplateRequest(std::uint32_t templateUsage, std::int32_t objectKey, ObjectType objectType,
                                    const std::string& procedureName) {
    const char code = static_cast<char>(templateUsage & 0xFFu);
    const TemplateUsage usage = TemplateUsage::FromPacked(templateUsage);
    switch (code) {
    case '1':
    case '2':
    case '4':
    case '5':
        return ProcedureRequest{usage, objectKey, objectType, procedureName};
    case '3':
    case '7':
    case '8':
        return ObjectRequest{objectKey, objectType, usage};
    default:
        throw std::logic_error(std::string("Invalid operation type: ") + code);
    }
}

// The Impl constructor already connects the client, so a failed connection leaves here as an
// exception and no facade object exists.
ClientSupport::ClientSupport(int logLevel, const CString& repositoryUserName)
    : impl(std::make_unique<Impl>(logLevel, repositoryUserName)) {}

// Defined where Impl is complete, because unique_ptr needs the full type to delete it.
ClientSupport::~ClientSupport() = default;

bool ClientSupport::EvaluateSynchronous(const CString& templateName, long objectKey, ObjectType objectType,
                                        const CString& procedureName, std::uint32_t templateUsage,
                                        CString& result, CString& error, std::vector<CString>& logLines) {
    const TemplateRequest request =
        MakeTemplateRequest(templateUsage, static_cast<std::int32_t>(objectKey), objectType, procedureName.str());
    return impl->InvokeTemplateClientHelper(error, logLines, [&](Client& client) {
        // The assignment happens only after get() returns, so a request that fails leaves the
        // caller's result as it was.
        result = CString(client.Evaluate(templateName.str(), request).get().text.c_str());
    });
}

bool ClientSupport::EvaluateAlterDDLSynchronous(const CString& templateName, long objectKey, ObjectType objectType,
                                                const TableInformationCompareResult& comparison, CString& result,
                                                CString& error, std::vector<CString>& logLines) {
    // This request carries no usage code, so it bypasses MakeTemplateRequest and its code check.
    const TemplateRequest request = AlterDdlRequest{static_cast<std::int32_t>(objectKey), objectType, comparison};
    return impl->InvokeTemplateClientHelper(error, logLines, [&](Client& client) {
        result = CString(client.Evaluate(templateName.str(), request).get().text.c_str());
    });
}

bool ClientSupport::GetReferencedVariablesSynchronous(const CString& templateName, long objectKey,
                                                      ObjectType objectType, const CString& procedureName,
                                                      std::uint32_t templateUsage,
                                                      std::set<CString, CaseInsensitiveCStringComparator>& names,
                                                      CString& error, std::vector<CString>& logLines) {
    const TemplateRequest request =
        MakeTemplateRequest(templateUsage, static_cast<std::int32_t>(objectKey), objectType, procedureName.str());
    return impl->InvokeTemplateClientHelper(error, logLines, [&](Client& client) {
        const ReferencedVariablesResult reply = client.GetReferencedVariables(templateName.str(), request).get();
        for (const std::string& variable : reply.variables) {
            // Adds to what the set already holds; of names that differ only in case, the first one
            // inserted stays.
            names.insert(CString(variable.c_str()));
        }
    });
}

}  // namespace Orlevant::TemplateEngine
