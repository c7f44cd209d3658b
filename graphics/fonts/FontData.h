#pragma once
// The contents of a bitmap-font descriptor: named layers with their sheets and characters,
// a character map and the descriptor's defines, built command by command from the file and
// shared between the copies of an ImageFont by a reference count.
#include "framework/DescParser.h"
#include "graphics/fonts/FontLayer.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class ZarnAppBase;

class FontData : public DescParser {
public:
    uint8_t loaded = 0; // the whole descriptor was read without a failing command
    int32_t refCount = 0;
    ZarnAppBase* app = nullptr; // for error reports; null: none are shown
    uint8_t batchText = 0;      // layer sheets get exact texture pieces
    int32_t defaultPointSize = 0;
    uint16_t charMap[256];
    std::list<FontLayer> layers; // creation order: the order layers are considered and drawn
    std::map<std::wstring, FontLayer*> layersByName; // lower-cased names
    std::string path;
    std::string errorPrefix;

    FontData();
    ~FontData() override;
    bool HandleCommand(const ListDataElement& params) override;
    // Reports a descriptor error; always false.
    virtual bool Error(const std::string& text);

    // False when loaded already; otherwise reads the descriptor and returns true, with the
    // outcome in loaded.
    bool Load(const std::string& descriptorPath, ZarnAppBase* application);
    void AddRef();
    void Release(); // deletes the data at the last release
    bool GetLayer(const DataElement* param, FontLayer** out);

private:
    // Parameter readers: each reports its failure and returns false.
    bool GetName(const DataElement* param, std::wstring* out);
    bool GetLayerParam(const DataElement* param, FontLayer** out);
    bool GetInt(const DataElement* param, int* out);
    bool GetText(const DataElement* param, std::wstring* out);
    bool GetInts(const DataElement* param, std::vector<int>* out);
    bool GetNumbers(const DataElement* param, std::vector<double>* out);
    bool GetTexts(const DataElement* param, std::vector<std::wstring>* out);
    bool GetListOfLists(const DataElement* param, ListDataElement* out);

    bool CommandDefine(const ListDataElement& params);
    bool CommandCreateHorzSpanRectList(const ListDataElement& params);
    bool CommandSetCharMap(const ListDataElement& params);
    bool CommandCreateLayer(const ListDataElement& params, bool fromLayer);
    bool CommandSetImage(FontLayer* layer, const DataElement* param);
    bool CommandSetImageMap(FontLayer* layer, const ListDataElement& params);
    bool CommandSetCharOffsets(FontLayer* layer, const ListDataElement& params);
    bool CommandSetKerningPairs(FontLayer* layer, const ListDataElement& params);
    // LayerSetCharWidths and LayerSetCharOrders: one number per character.
    bool CommandSetCharValues(FontLayer* layer, const ListDataElement& params, int32_t CharData::*field);
    void EnterLayer(const std::wstring& name);
};
