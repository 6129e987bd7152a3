// CVxlTemplateCom: construction, copying and the validating setters of a template.
#include "RepositoryAccess/CVxlTemplateCom.h"

#include "CommonNonMfcLib/DatabaseType.h"

namespace Orlevant {

namespace {

constexpr const char kTemplateTypeLetters[] = "BFPUVW";

bool IsTemplateTypeLetter(char letter) {
    return letter != 0 && CString(kTemplateTypeLetters).Find(letter) >= 0;
}

structVxlTemplate NewRecord(int key, const CString& author) {
    structVxlTemplate record;
    record.key = key;
    record.author = author;
    return record;
}

}  // namespace

CVxlTemplateCom::CVxlTemplateCom(CVxlMetaCom* meta, const structVxlTemplate& record)
    : CVxlTemplateCom_Helpers(meta, false, record) {}

CVxlTemplateCom::CVxlTemplateCom(CVxlMetaCom* meta, int key, const CString& author)
    : CVxlTemplateCom_Helpers(meta, true, NewRecord(key, author)) {}

CVxlTemplateCom::~CVxlTemplateCom() {
    // Dropping a changed template stores it; a failure already wrote its error row.
    static_cast<void>(Save());
}

bool CVxlTemplateCom::IsValidDatabaseType(int databaseType) {
    return databaseType == -1 || (databaseType >= 0 && databaseType <= DbCustom);
}

TemplatePointer CVxlTemplateCom::CreateCopy(const IVxlTemplateCom& source, int newKey, const CString& newName) {
    const auto* stored = dynamic_cast<const CVxlTemplateCom*>(&source);
    if (stored == nullptr) {
        return nullptr;
    }
    auto copy = std::make_unique<CVxlTemplateCom>(stored->meta_, newKey, source.GetAuthor());
    // The source's code is read on demand, which only a non-const template can do;
    // a copy without the code that could not be read would be stored as if whole.
    auto& readable = const_cast<IVxlTemplateCom&>(source);
    bool codeRead = false;
    const CString& code = readable.GetCodeLines(&codeRead);
    const bool applied = codeRead && copy->SetName(newName) && copy->SetScriptLanguage(source.GetScriptLanguage()) &&
                         copy->SetDatabaseType(source.GetDatabaseType()) && copy->SetPurpose(source.GetPurpose()) &&
                         copy->SetCodeLines(code);
    if (!applied) {
        copy->Delete(false);
        return nullptr;
    }
    return copy;
}

bool CVxlTemplateCom::SetScriptLanguage(OperationType language) {
    if (record_.readOnly || record_.templateType != 0) {
        return false;
    }
    if (language == record_.scriptLanguage) {
        return true;
    }
    if (!language.IsValid()) {
        return false;
    }
    record_.scriptLanguage = language;
    changed_ = true;
    return true;
}

bool CVxlTemplateCom::SetTemplateType(char letter) {
    if (record_.readOnly || !(record_.scriptLanguage == OperationType::None())) {
        return false;
    }
    if (letter == record_.templateType) {
        return true;
    }
    if (!IsTemplateTypeLetter(letter)) {
        return false;
    }
    record_.templateType = letter;
    changed_ = true;
    return true;
}

namespace {

// Stores value in field and marks changed when it differs (case-sensitive).
bool StoreText(CString& field, const CString& value, bool& changed) {
    if (field != value) {
        field = value;
        changed = true;
    }
    return true;
}

}  // namespace

bool CVxlTemplateCom::SetName(const CString& name) {
    return !record_.readOnly && !name.IsEmpty() && StoreText(record_.name, name, changed_);
}

bool CVxlTemplateCom::SetAuthor(const CString& author) {
    return !record_.readOnly && !author.IsEmpty() && StoreText(record_.author, author, changed_);
}

bool CVxlTemplateCom::SetPurpose(const CString& purpose) {
    return !record_.readOnly && StoreText(record_.purpose, purpose, changed_);
}

bool CVxlTemplateCom::SetCodeLines(const CString& code) {
    if (record_.readOnly) {
        return false;
    }
    // Before the stored code is read, the empty text held says nothing of it: a text
    // set now replaces the stored code, even an empty one.
    if (!isNew_ && !codeLoaded_ && !codeChanged_) {
        code_ = code;
        codeChanged_ = true;
        return true;
    }
    return StoreText(code_, code, codeChanged_);
}

bool CVxlTemplateCom::SetDatabaseType(int databaseType) {
    if (record_.readOnly || !IsValidDatabaseType(databaseType)) {
        return false;
    }
    if (record_.databaseType != databaseType) {
        record_.databaseType = databaseType;
        changed_ = true;
    }
    return true;
}

void CVxlTemplateCom::SetReadOnly(bool readOnly) {
    if (record_.readOnly != readOnly) {
        record_.readOnly = readOnly;
        changed_ = true;
    }
}

void CVxlTemplateCom::SetUserKey(int userKey) {
    record_.userKey = userKey;
    changed_ = true;
}

void CVxlTemplateCom::SetStatus(const CString& status) {
    record_.status = status;
    changed_ = true;
}

const CString& CVxlTemplateCom::GetCodeLines(bool* loaded) {
    if (code_.IsEmpty() && !codeLoaded_ && !codeChanged_) {
        codeLoaded_ = LoadCode(meta_, record_.key, code_);
        if (loaded != nullptr) {
            *loaded = codeLoaded_;
        }
        return code_;
    }
    if (loaded != nullptr) {
        *loaded = true;
    }
    return code_;
}

bool CVxlTemplateCom::UpdateFromRecord(const structVxlTemplate& record) {
    if (record.readOnly != record_.readOnly || record.key != record_.key ||
        record.author.CompareNoCase(record_.author) != 0 || record.created.CompareNoCase(record_.created) != 0) {
        return false;
    }
    return SetName(record.name) && SetScriptLanguage(record.scriptLanguage) &&
           SetDatabaseType(record.databaseType) && SetPurpose(record.purpose);
}

char CVxlTemplateCom::TypeCharacter() const {
    return record_.templateType != 0 ? record_.templateType : record_.scriptLanguage.code;
}

}  // namespace Orlevant
