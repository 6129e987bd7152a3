// The repository-access object's template-engine client, in a file of its own so that
// only programs that ask for templates link the engine's client.
#include "RepositoryAccess/CVxlMetaCom.h"
#include "TemplateEngine/ClientSupport.h"
#include "_COMMON/MetaGlobals.h"

namespace {

void DeleteTemplateClient(Orlevant::TemplateEngine::ClientSupport* client) { delete client; }

}  // namespace

Orlevant::TemplateEngine::ClientSupport& CVxlMetaCom::GetTemplateClientSupport() {
    if (!templateClientSupport) {
        templateClientSupport = decltype(templateClientSupport)(
            new Orlevant::TemplateEngine::ClientSupport(3, MetaUserName), DeleteTemplateClient);
    }
    return *templateClientSupport;
}
