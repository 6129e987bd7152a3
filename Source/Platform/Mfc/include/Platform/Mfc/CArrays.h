// CStringArray, CUIntArray and CByteArray: indexed collections with checked access.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Platform/Mfc/CString.h"

// Raised for an index outside a collection, as the class library does.
class CInvalidArgException : public std::invalid_argument {
public:
    CInvalidArgException() : std::invalid_argument("Invalid argument: index out of range") {}
};

// A growable array with the class-library interface: every access by index is
// checked and throws CInvalidArgException when the index is out of range.
template <typename T>
class CArrayOf {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return items_.empty(); }

    void SetSize(int size) {
        if (size < 0) {
            throw CInvalidArgException();
        }
        items_.resize(static_cast<size_t>(size));
    }

    const T& GetAt(int index) const { return items_[Checked(index)]; }
    T& ElementAt(int index) { return items_[Checked(index)]; }
    void SetAt(int index, const T& item) { items_[Checked(index)] = item; }
    const T& operator[](int index) const { return GetAt(index); }
    T& operator[](int index) { return ElementAt(index); }

    int Add(const T& item) {
        items_.push_back(item);
        return GetUpperBound();
    }

    // Grows the array when the index lies beyond its end.
    void SetAtGrow(int index, const T& item) {
        if (index < 0) {
            throw CInvalidArgException();
        }
        if (index >= GetSize()) {
            SetSize(index + 1);
        }
        items_[static_cast<size_t>(index)] = item;
    }

    void InsertAt(int index, const T& item, int count = 1) {
        if (index < 0 || count < 0) {
            throw CInvalidArgException();
        }
        if (index > GetSize()) {
            SetSize(index);
        }
        items_.insert(items_.begin() + index, static_cast<size_t>(count), item);
    }

    void RemoveAt(int index, int count = 1) {
        if (index < 0 || count < 0 || index + count > GetSize()) {
            throw CInvalidArgException();
        }
        items_.erase(items_.begin() + index, items_.begin() + index + count);
    }

    void RemoveAll() { items_.clear(); }
    void Copy(const CArrayOf& other) { items_ = other.items_; }
    int Append(const CArrayOf& other) {
        const int first = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return first;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    size_t Checked(int index) const {
        if (index < 0 || index >= GetSize()) {
            throw CInvalidArgException();
        }
        return static_cast<size_t>(index);
    }

    std::vector<T> items_;
};

using CStringArray = CArrayOf<CString>;
using CUIntArray = CArrayOf<unsigned int>;
using CByteArray = CArrayOf<std::uint8_t>;
