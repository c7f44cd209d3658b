/*
 * Builds, copies and frees the value trees of the descriptor language: a list owns its items, so
 * copying one duplicates the whole tree and clearing one deletes it.
 */
#include "framework/DataElement.h"

DataElement::~DataElement() = default;

SingleDataElement::SingleDataElement() = default;

SingleDataElement::SingleDataElement(const std::wstring& t) : text(t) {}

DataElement* SingleDataElement::Duplicate() const { return new SingleDataElement(text); }

// DescParser casts by this flag alone, so it must match the real class of the object.
ListDataElement::ListDataElement() { isList = true; }

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(other)
{
    isList = true;
    items.reserve(other.items.size());
    for (const DataElement* item : other.items)
        items.push_back(item->Duplicate());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this == &other)
        return *this;
    // Copied before the own items go: other may be one of them.
    std::vector<DataElement*> copies;
    copies.reserve(other.items.size());
    for (const DataElement* item : other.items)
        copies.push_back(item->Duplicate());
    Clear();
    items = std::move(copies);
    return *this;
}

ListDataElement::~ListDataElement() { Clear(); }

DataElement* ListDataElement::Duplicate() const { return new ListDataElement(*this); }

void ListDataElement::Clear()
{
    // Deleting a nested list runs its destructor, which clears that list in turn; the pointers are
    // dropped afterwards so none dangles.
    for (DataElement* item : items)
        delete item;
    items.clear();
}
