#pragma once
// Reader of the descriptor language: statements ended by ';', split into words, quoted
// strings and parenthesised lists, handed to the derived class's HandleCommand.
#include "framework/DataElement.h"
#include "framework/EncodingParser.h"

#include <map>
#include <string>
#include <vector>

class DescParser : public EncodingParser {
public:
    std::wstring commandText;
    // Lower-cased name -> value. The derived class's commands make and delete the values.
    std::map<std::wstring, DataElement*> defines;

    DescParser();
    void Init() override;
    ~DescParser() override;
    virtual DataElement* GetDefine(const std::wstring& name);
    // The statement, its first item the command word; false stops the reading.
    virtual bool HandleCommand(const ListDataElement& params) = 0;

    bool LoadDescriptor(const std::string& path);
    bool HandleLine(const std::wstring& text);
    bool ParseToList(const std::wstring& text, ListDataElement* target, bool insideList, size_t* position);

    static bool IsLiteral(const std::wstring& text);
    static std::wstring Unquote(const std::wstring& text);

    bool DereferenceList(const ListDataElement* source, ListDataElement* target);
    bool Dereference(const DataElement* value, ListDataElement* target);
    static std::wstring DataElementToString(const DataElement* value);
    bool DataToString(const DataElement* value, std::wstring* out);
    bool DataToStringVector(const DataElement* value, std::vector<std::wstring>* out);
    bool DataToIntVector(const DataElement* value, std::vector<int>* out);
    bool DataToDoubleVector(const DataElement* value, std::vector<double>* out);

private:
    void FailDereference(const std::wstring& name);

    int listDepth_ = 0; // lists open in the statement being parsed
};
