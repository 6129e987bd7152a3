// RecordColumns: a record's repository columns as one list, selected, bound and copied in order.
#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "RepositoryAccess/MetaStatement.h"
#include "RepositoryAccess/StoredTextFields.h"
#include "RepositoryAccess/StoredValueCheck.h"
#include "RepositoryAccess/StoredTextColumn.h"

template <typename Record>
class RecordColumns {
public:
    void AddText(const CString& name, const StoredTextField& field, std::function<CString&(Record&)> target) {
        const StoredTextColumn& column = AddStoredText(name, field);
        copies_.push_back([&column, target](Record& record) { column.Read(target(record), CString()); });
    }
    void AddText(const CString& name, const StoredTextField& field, CString Record::*member) {
        AddText(name, field, [member](Record& record) -> CString& { return record.*member; });
    }
    // A NULL gives nullValue.
    void AddNumber(const CString& name, std::function<int&(Record&)> field, int nullValue = 0) {
        Add(name, Kind::Number);
        numbers_.emplace_back();
        IntColumn& column = numbers_.back();
        copies_.push_back([&column, field, nullValue](Record& record) {
            field(record) = column.IsNull() ? nullValue : column.Value();
        });
    }
    void AddNumber(const CString& name, int Record::*member, int nullValue = 0) {
        AddNumber(name, [member](Record& record) -> int& { return record.*member; }, nullValue);
    }
    // A NULL or empty text gives a space.
    void AddLetter(const CString& name, const StoredTextField& field, char Record::*member) {
        const StoredTextColumn& column = AddStoredText(name, field);
        copies_.push_back([&column, member](Record& record) {
            CString value;
            column.Read(value, CString());
            record.*member = value.IsEmpty() ? ' ' : value.GetAt(0);
        });
    }

    // The column names joined with ", ".
    CString SelectList() const {
        CString list;
        for (const CString& name : names_) {
            list += list.IsEmpty() ? name : ", " + name;
        }
        return list;
    }
    // The check, on SQLite, that no text of the rows source ("FROM ...") selects
    // holds a NUL, at which its driver would hand it on cut (StoredValueCheck.h).
    StoredValueCheck TextCheck(const CString& source, std::vector<CString> parameters = {}) const {
        std::vector<StoredColumn> columns;
        for (std::size_t index = 0; index < names_.size(); ++index) {
            if (kinds_[index] == Kind::Text) {
                columns.push_back({names_[index], StoredForm::Text});
            }
        }
        return StoredValueCheck(std::move(columns), source, std::move(parameters));
    }
    // Binds every column, from result column 1 on.
    void Bind(MetaStatement& statement) {
        std::size_t text = 0;
        std::size_t number = 0;
        for (std::size_t index = 0; index < copies_.size(); ++index) {
            const int position = static_cast<int>(index) + 1;
            if (kinds_[index] == Kind::Number) {
                statement.Bind(position, numbers_[number++]);
            } else {
                texts_[text++].BindTo(statement, position);
            }
        }
    }
    // Copies the fetched row into record, or refuses it whole when a text cannot
    // be read whole: "Column <name> of <owner> is too long; maximum allowed
    // length is <n>." (or the field's other refusal), with record left as it was.
    CString CopyTo(Record& record, const CString& owner) const {
        for (std::size_t index = 0; index < texts_.size(); ++index) {
            CString value;
            CString refusal = texts_[index].Read(value, "Column " + textNames_[index] + " of " + owner);
            if (!refusal.IsEmpty()) {
                return refusal;
            }
        }
        for (const auto& copy : copies_) {
            copy(record);
        }
        return CString();
    }

private:
    enum class Kind { Text, Number };

    void Add(const CString& name, Kind kind) {
        names_.push_back(name);
        kinds_.push_back(kind);
    }
    const StoredTextColumn& AddStoredText(const CString& name, const StoredTextField& field) {
        Add(name, Kind::Text);
        // A refusal names the column as its table has it, without the query's alias.
        const int dot = name.Find('.');
        textNames_.push_back(dot < 0 ? name : name.Mid(dot + 1));
        return texts_.emplace_back(field);
    }

    std::vector<CString> names_;
    std::vector<Kind> kinds_;
    std::deque<StoredTextColumn> texts_;
    std::vector<CString> textNames_;
    std::deque<IntColumn> numbers_;
    std::vector<std::function<void(Record&)>> copies_;
};
