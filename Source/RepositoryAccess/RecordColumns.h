// RecordColumns: a record's repository columns as one list, selected, bound and copied in order.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "RepositoryAccess/MetaStatement.h"

// The columns of one SELECT and the record member each fills. Texts bind with
// their capacity in characters plus one; a one-letter code takes the first
// character of a text of one. Add every column before Bind: the buffers must not
// move once the driver knows them.
template <typename Record>
class RecordColumns {
public:
    void AddText(const CString& name, int width, std::function<CString&(Record&)> field) {
        Add(name, Kind::Text);
        texts_.emplace_back(width + 1);
        TextColumn& column = texts_.back();
        copies_.push_back([&column, field](Record& record) { field(record) = column.Value(); });
    }
    void AddText(const CString& name, int width, CString Record::*member) {
        AddText(name, width, [member](Record& record) -> CString& { return record.*member; });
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
    void AddLetter(const CString& name, char Record::*member) {
        Add(name, Kind::Text);
        texts_.emplace_back(2);
        TextColumn& column = texts_.back();
        copies_.push_back([&column, member](Record& record) {
            const CString value = column.Value();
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
    // Binds every column, from result column 1 on.
    void Bind(MetaStatement& statement) {
        std::size_t text = 0;
        std::size_t number = 0;
        for (std::size_t index = 0; index < copies_.size(); ++index) {
            const int position = static_cast<int>(index) + 1;
            if (kinds_[index] == Kind::Number) {
                statement.Bind(position, numbers_[number++]);
            } else {
                statement.Bind(position, texts_[text++]);
            }
        }
    }
    // Copies the fetched row into record.
    void CopyTo(Record& record) const {
        for (const auto& copy : copies_) {
            copy(record);
        }
    }

private:
    enum class Kind { Text, Number };

    void Add(const CString& name, Kind kind) {
        names_.push_back(name);
        kinds_.push_back(kind);
    }

    std::vector<CString> names_;
    std::vector<Kind> kinds_;
    std::deque<TextColumn> texts_;
    std::deque<IntColumn> numbers_;
    std::vector<std::function<void(Record&)>> copies_;
};
