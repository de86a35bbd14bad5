#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velto {

// An owning list of items with a separate list of the selected ones. The selected list
// only ever holds items of the list; removing, replacing or deleting an item unselects
// it first. An index outside the list throws std::out_of_range, as the object list's
// index error does.
template <typename T>
class TSelectableContainer {
public:
    TSelectableContainer() = default;
    TSelectableContainer(const TSelectableContainer&) = delete;
    TSelectableContainer& operator=(const TSelectableContainer&) = delete;

    int GetCount() const { return int(FList.size()); }
    T* GetItem(int Index) const { return FList.at(CheckedIndex(Index)).get(); }
    int IndexOf(const T* Item) const
    {
        for (size_t i = 0; i < FList.size(); ++i)
            if (FList[i].get() == Item)
                return int(i);
        return -1;
    }

    int Add(std::unique_ptr<T> Item)
    {
        FList.push_back(std::move(Item));
        return int(FList.size()) - 1;
    }
    // Index may equal the count (append).
    void Insert(int Index, std::unique_ptr<T> Item)
    {
        if (Index < 0 || Index > GetCount())
            throw std::out_of_range("list index out of bounds");
        FList.insert(FList.begin() + Index, std::move(Item));
    }
    void Exchange(int Index1, int Index2) { std::swap(FList.at(CheckedIndex(Index1)), FList.at(CheckedIndex(Index2))); }
    void SetItem(int Index, std::unique_ptr<T> Item)
    {
        UnSelect(GetItem(Index));
        FList[size_t(Index)] = std::move(Item);
    }
    void Delete(int Index)
    {
        UnSelect(GetItem(Index));
        FList.erase(FList.begin() + Index);
    }
    void Remove(const T* Item)
    {
        UnSelect(Item);
        const int index = IndexOf(Item);
        if (index >= 0)
            FList.erase(FList.begin() + index);
    }
    // Takes an item out of the list without freeing it.
    std::unique_ptr<T> Extract(int Index)
    {
        UnSelect(GetItem(Index));
        std::unique_ptr<T> item = std::move(FList[size_t(Index)]);
        FList.erase(FList.begin() + Index);
        return item;
    }
    void Clear()
    {
        FSelected.clear();
        FList.clear();
    }
    // Swaps the whole contents, selection included, with another container.
    void Swap(TSelectableContainer& Other) noexcept
    {
        FList.swap(Other.FList);
        FSelected.swap(Other.FSelected);
    }

    int GetSelectedCount() const { return int(FSelected.size()); }
    T* GetSelectedItem(int Index) const { return FSelected.at(size_t(Index)); }
    // Adds Item to the selected list when it is not there; its index in that list.
    int Select(T* Item)
    {
        const auto it = std::find(FSelected.begin(), FSelected.end(), Item);
        if (it != FSelected.end())
            return int(it - FSelected.begin());
        FSelected.push_back(Item);
        return int(FSelected.size()) - 1;
    }
    bool IsSelected(const T* Item) const { return std::find(FSelected.begin(), FSelected.end(), Item) != FSelected.end(); }
    void UnSelect(const T* Item)
    {
        const auto it = std::find(FSelected.begin(), FSelected.end(), Item);
        if (it != FSelected.end())
            FSelected.erase(it);
    }
    void UnSelectAll() { FSelected.clear(); }

    auto begin() const { return FList.begin(); }
    auto end() const { return FList.end(); }

private:
    size_t CheckedIndex(int Index) const
    {
        if (Index < 0 || Index >= GetCount())
            throw std::out_of_range("list index out of bounds");
        return size_t(Index);
    }

    std::vector<std::unique_ptr<T>> FList;
    std::vector<T*> FSelected;
};

} // namespace velto
