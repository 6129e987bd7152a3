// RepositoryScriptLanguageRows: the rows of vx_script_language as a script-language row source.
#pragma once

#include <memory>

#include "RepositoryAccess/CVxlMetaCom.h"
#include "TemplateEngine/ScriptLanguageRows.h"

// Reads (sl_key, sl_name) in key order on a pooled repository statement, the name
// bound as UTF-16 text. Each cursor holds its statement until it is destroyed.
class RepositoryScriptLanguageRows final : public Orlevant::ScriptLanguageRowSource {
public:
    explicit RepositoryScriptLanguageRows(CVxlMetaCom& meta) : meta_(meta) {}

    // Throws std::runtime_error with the repository's error text (also in
    // lastError) when no statement can be had or the query fails; the cursor's
    // Next throws the same way when a fetch fails.
    std::shared_ptr<Orlevant::ScriptLanguageCursor> OpenCursor() override;

private:
    CVxlMetaCom& meta_;
};
