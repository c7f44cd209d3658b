#pragma once
// Values of the descriptor language: one word, or a list of values.
#include <string>
#include <vector>

class DataElement {
public:
    bool isList = false;

    virtual ~DataElement();
    // A new, independent copy.
    virtual DataElement* Duplicate() const = 0;

protected:
    DataElement() = default;
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

class SingleDataElement : public DataElement {
public:
    std::wstring text; // as written: quotes, define names and numbers unresolved

    SingleDataElement();
    explicit SingleDataElement(const std::wstring& text);
    DataElement* Duplicate() const override;
};

class ListDataElement : public DataElement {
public:
    std::vector<DataElement*> items; // owned

    ListDataElement();
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override;
    DataElement* Duplicate() const override;

    void Clear();
};
