// CVxlTemplateCom: one template of the repository, its record, code and links.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Platform/Mfc/CString.h"
#include "_COMMON/OperationType.h"
#include "_COMMON/ScriptKinds.h"

class CVxlMetaCom;
class MetaStatement;

// The stored record of a template.
struct structVxlTemplate {
    int key = 0;
    CString name;
    OperationType scriptLanguage = OperationType::None();
    char templateType = 0;  // a legacy letter B, F, P, U, V or W; 0 when none
    int databaseType = -1;  // -1 any, else 0..13
    bool readOnly = false;
    CString purpose;
    CString author;
    CString created;
    CString updated;
    int userKey = 0;  // 0 when none
    CString status;
};

namespace Orlevant {

// An object's templates, one per usage, in usage order.
using TemplateObjectLinks = std::map<TemplateUsage, int>;

// One object that uses a template, and for which usage.
struct TemplateLinkEntry {
    TemplateUsage usage;
    int objectType = 0;
    int objectKey = 0;

    friend bool operator<(const TemplateLinkEntry& a, const TemplateLinkEntry& b) {
        return std::tie(a.objectKey, a.objectType, a.usage) < std::tie(b.objectKey, b.objectType, b.usage);
    }
};
using TemplateLinkSet = std::set<TemplateLinkEntry>;

// A usage and the template an object holds for it.
struct TemplateLink {
    TemplateUsage usage;
    int templateKey = 0;
};

// What callers see of a template. Setters return false for a refused value and then
// change nothing.
class IVxlTemplateCom {
public:
    virtual ~IVxlTemplateCom() = default;
    // Writes what changed; false (lastError of the repository object set, nothing
    // stored) when the template is read-only, invalid, has a key below 1, holds a
    // text its column cannot keep as it stands, is new without an object row, or a
    // statement fails.
    virtual bool Save() = 0;
    // 0 deleted, 1 in use (nothing deleted), 2 failed (lastError set, nothing deleted:
    // the rows go together or not at all).
    virtual int Delete(bool force) = 0;
    virtual int GetKey() const = 0;
    virtual bool SetScriptLanguage(OperationType language) = 0;
    virtual OperationType GetScriptLanguage() const = 0;
    virtual bool SetTemplateType(char letter) = 0;
    virtual char GetTemplateType() const = 0;
    virtual bool SetName(const CString& name) = 0;
    virtual const CString& GetName() const = 0;
    virtual bool SetDatabaseType(int databaseType) = 0;
    virtual int GetDatabaseType() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool IsReadOnly() const = 0;
    virtual const CString& GetAuthor() const = 0;
    virtual bool SetAuthor(const CString& author) = 0;
    virtual const CString& GetCreated() const = 0;
    virtual const CString& GetUpdated() const = 0;
    virtual bool SetPurpose(const CString& purpose) = 0;
    virtual const CString& GetPurpose() const = 0;
    virtual void SetUserKey(int userKey) = 0;
    virtual int GetUserKey() const = 0;
    virtual void SetStatus(const CString& status) = 0;
    virtual const CString& GetStatus() const = 0;
    virtual bool SetCodeLines(const CString& code) = 0;
    // The code, read on first use; loaded (when given) false when that read failed,
    // which the next call tries again.
    virtual const CString& GetCodeLines(bool* loaded = nullptr) = 0;
    // Applies name, language, database type and purpose of an edited copy of this
    // template's record; false at the first refusal, or for another template's record.
    virtual bool UpdateFromRecord(const structVxlTemplate& record) = 0;
    virtual const structVxlTemplate& GetRecord() const = 0;
    // The objects that use this template; false when links is not empty on entry or
    // a read failed (lastError set).
    virtual bool GetTemplateLinks(TemplateLinkSet& links) const = 0;
};

using TemplatePointer = std::unique_ptr<IVxlTemplateCom>;

// Non-virtual state shared by the operations.
class CVxlTemplateCom_Helpers {
protected:
    CVxlTemplateCom_Helpers(CVxlMetaCom* meta, bool isNew, const structVxlTemplate& record)
        : meta_(meta), isNew_(isNew), record_(record), changed_(isNew) {}

    CVxlMetaCom* meta_;
    bool isNew_;
    structVxlTemplate record_;
    bool changed_;
    CString code_;
    bool codeChanged_ = false;
    bool codeLoaded_ = false;
};

class CVxlTemplateCom : public IVxlTemplateCom, protected CVxlTemplateCom_Helpers {
public:
    // An existing template from its record.
    CVxlTemplateCom(CVxlMetaCom* meta, const structVxlTemplate& record);
    // A new template: nothing is stored before the first Save.
    CVxlTemplateCom(CVxlMetaCom* meta, int key, const CString& author);
    // Saves what changed; a failure is left in lastError and the error row only.
    ~CVxlTemplateCom() override;
    CVxlTemplateCom(const CVxlTemplateCom&) = delete;
    CVxlTemplateCom& operator=(const CVxlTemplateCom&) = delete;

    // The stored template; empty for a key below 1 or a record that cannot be read
    // or is invalid. meta must outlive the result.
    static TemplatePointer CreateFromKey(CVxlMetaCom* meta, int key);
    // A new, unsaved template with source's name, language, database type, purpose
    // and code; empty when one of them is refused.
    static TemplatePointer CreateCopy(const IVxlTemplateCom& source, int newKey, const CString& newName);
    // Templates whose name matches the LIKE pattern, in name order; false when found
    // is not empty, a database type is invalid or a read failed (found keeps what was
    // appended). Records that cannot be read are skipped.
    static bool FindByName(CVxlMetaCom* meta, const CString& pattern, const std::set<int>& databaseTypes,
                           std::vector<TemplatePointer>& found);
    // Templates of any of the languages, in name order; an empty set finds nothing,
    // a set with None is refused; otherwise as FindByName.
    static bool FindByScriptLanguages(CVxlMetaCom* meta, const std::set<OperationType>& languages,
                                      const std::set<int>& databaseTypes, std::vector<TemplatePointer>& found);
    // False for a key below 1, no row, a failed read (lastError set) or an invalid
    // record (record filled as far as it could be).
    static bool ReadRecord(CVxlMetaCom* meta, int key, structVxlTemplate& record);
    // The code lines, each trimmed on the right and ended by "\n"; false for a key
    // below 1 or a failed read (lastError set).
    static bool LoadCode(CVxlMetaCom* meta, int key, CString& code);
    // -1 and 0..13.
    static bool IsValidDatabaseType(int databaseType);

    // ---- Links ---------------------------------------------------------------
    // The template linked to the object for usage; empty when none is linked, it
    // cannot be read or the links cannot be read (lastError tells the last case).
    static TemplatePointer FindLinkedTemplate(CVxlMetaCom* meta, int objectKey, int objectType, TemplateUsage usage);
    // Adds the object's stored links to links (kept entries win); false for a key
    // below 1 or a failed read (lastError set).
    static bool ReadTemplateLinks(CVxlMetaCom* meta, int objectKey, int objectType, TemplateObjectLinks& links);
    // Replaces the object's stored links by links in one transaction: on failure
    // (lastError set) the old links stay. The whole set is replaced, links stored by
    // another user since the caller read them too: a change of one usage goes
    // through LinkToObject, RemoveTemplateLink or SetTemplateLink, which keep them.
    // False before any statement for a key below 1 or, for a source mapping, usages
    // other than its two.
    static bool WriteTemplateLinks(CVxlMetaCom* meta, int objectKey, int objectType,
                                   const TemplateObjectLinks& links);
    // Links this template for usage: true without writing when links, as the caller
    // read them, hold it already; otherwise the link is made on the object's stored
    // links, read again under the lock that writers of them take, so that links
    // another user stored since are kept, and links receives what is stored. False
    // for a key below 1, the no-usage value or a failed write (lastError set).
    bool LinkToObject(TemplateObjectLinks& links, int objectKey, int objectType, TemplateUsage usage);
    // Removes link: true without writing when links, as the caller read them, do not
    // hold exactly it; otherwise it is removed from the object's stored links, read
    // again under the writers' lock, when they hold it still, and links receives
    // what is stored.
    static bool RemoveTemplateLink(CVxlMetaCom* meta, TemplateObjectLinks& links, int objectKey, int objectType,
                                   const TemplateLink& link);
    // Makes templateKey the object's template for usage (0 removes the link). On
    // linking, linked receives a copy of the template's record, on unlinking it is
    // emptied. False for bad arguments, a template that cannot be read, or a failed
    // read or write (the stored links are then unchanged).
    static bool SetTemplateLink(CVxlMetaCom* meta, int objectKey, int objectType, TemplateUsage usage,
                                int templateKey, std::unique_ptr<structVxlTemplate>* linked = nullptr);

    bool Save() override;
    int Delete(bool force) override;
    int GetKey() const override { return record_.key; }
    bool SetScriptLanguage(OperationType language) override;
    OperationType GetScriptLanguage() const override { return record_.scriptLanguage; }
    bool SetTemplateType(char letter) override;
    char GetTemplateType() const override { return record_.templateType; }
    bool SetName(const CString& name) override;
    const CString& GetName() const override { return record_.name; }
    bool SetDatabaseType(int databaseType) override;
    int GetDatabaseType() const override { return record_.databaseType; }
    void SetReadOnly(bool readOnly) override;
    bool IsReadOnly() const override { return record_.readOnly; }
    const CString& GetAuthor() const override { return record_.author; }
    bool SetAuthor(const CString& author) override;
    const CString& GetCreated() const override { return record_.created; }
    const CString& GetUpdated() const override { return record_.updated; }
    bool SetPurpose(const CString& purpose) override;
    const CString& GetPurpose() const override { return record_.purpose; }
    void SetUserKey(int userKey) override;
    int GetUserKey() const override { return record_.userKey; }
    void SetStatus(const CString& status) override;
    const CString& GetStatus() const override { return record_.status; }
    bool SetCodeLines(const CString& code) override;
    const CString& GetCodeLines(bool* loaded = nullptr) override;
    bool UpdateFromRecord(const structVxlTemplate& record) override;
    const structVxlTemplate& GetRecord() const override { return record_; }
    bool GetTemplateLinks(TemplateLinkSet& links) const override;

private:
    // The stored type character: the legacy letter when set, else the language code.
    char TypeCharacter() const;
    // The statements of Save, run inside its transaction.
    bool WriteChanges(MetaStatement& statement);
    bool InsertHeader(MetaStatement& statement);
    bool UpdateHeader(MetaStatement& statement);
    // Why the record and code cannot be stored as they stand; empty when they can.
    CString UnwritableRefusal() const;
    // Adds the objects that use this template, read on statement.
    bool ReadUsers(MetaStatement& statement, TemplateLinkSet& links) const;
    // The statements of Delete, run inside its transaction; outcome tells a
    // template in use from a failure when they return false.
    bool DeleteRows(MetaStatement& statement, bool force, int& outcome);
    // Removes this template from the links of every object that uses it, on the
    // statement of the delete's transaction.
    bool UnlinkEverywhere(MetaStatement& statement, const TemplateLinkSet& links);
};

}  // namespace Orlevant
