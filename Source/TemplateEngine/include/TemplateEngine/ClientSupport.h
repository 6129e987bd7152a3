// ClientSupport: the synchronous facade over the template-engine client.
#pragma once

namespace Orlevant::TemplateEngine {

// Owned by the repository-access object and made on first use; destroying it ends
// the template-engine service it started.
class ClientSupport {
public:
    ClientSupport() = default;
    ClientSupport(const ClientSupport&) = delete;
    ClientSupport& operator=(const ClientSupport&) = delete;
    ~ClientSupport() = default;
};

}  // namespace Orlevant::TemplateEngine
