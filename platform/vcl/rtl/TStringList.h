#pragma once
// A list of texts with an object each. Sorting, searching and look-up all go through the virtual
// CompareStrings, so a subclass changes the order everywhere at once. Files are UTF-8; lines end
// in a line feed when written and in CR, LF or CR LF when read.
#include "vcl/rtl/TPersistent.h"

#include <functional>
#include <vector>

enum TDuplicates
{
    dupIgnore,
    dupAccept,
    dupError
};

class TStringList : public TPersistent
{
    VCL_CLASS(TStringList, TPersistent)

    using TStringListSortCompare = std::function<int(TStringList& prmList, int prmIndex1, int prmIndex2)>;

    int Count() const { return static_cast<int>(items_.size()); }
    const String& Get(int prmIndex) const;
    void Put(int prmIndex, const String& prmText);
    const String& operator[](int prmIndex) const { return Get(prmIndex); }
    TObject* GetObject(int prmIndex) const;
    void PutObject(int prmIndex, TObject* prmObject);

    // On a sorted list the text goes to its place (Duplicates decides about equal texts); the
    // result is its index.
    int Add(const String& prmText);
    int AddObject(const String& prmText, TObject* prmObject);
    void Insert(int prmIndex, const String& prmText);
    void InsertObject(int prmIndex, const String& prmText, TObject* prmObject);
    void Delete(int prmIndex);
    void Clear() { items_.clear(); }
    void Exchange(int prmIndex1, int prmIndex2);
    int IndexOf(const String& prmText) const;
    int IndexOfObject(const TObject* prmObject) const;
    // On a sorted list: true when found; prmIndex is the text's place either way.
    bool Find(const String& prmText, int& prmIndex) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool prmSorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates prmDuplicates) { duplicates_ = prmDuplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool prmCaseSensitive);
    virtual void Sort();
    void CustomSort(const TStringListSortCompare& prmCompare);

    String Text() const;
    void SetText(const String& prmText);
    void LoadFromFile(const String& prmFileName);
    void SaveToFile(const String& prmFileName) const;

    void Assign(const TPersistent& prmSource) override;

protected:
    // Negative, zero or positive. The default ignores case unless CaseSensitive is set.
    virtual int CompareStrings(const String& prmLeft, const String& prmRight) const;

private:
    struct Item
    {
        String Text;
        TObject* Object = nullptr;
    };

    void Check(int prmIndex) const;
    void CheckUnsorted() const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
};
