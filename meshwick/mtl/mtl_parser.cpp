// MTL material libraries: one record per "newmtl", in file order.
#include <cstdlib>
#include <cstring>

#include "meshwick/mtl/mtl.h"
#include "meshwick/runtime/runtime.h"

namespace {

struct ColourRow {
    const char *keyword;
    vec3 Mtl::*field;
};
const ColourRow kColourRows[] = {{"Ka", &Mtl::Ka}, {"Kd", &Mtl::Kd}, {"Ks", &Mtl::Ks}, {"Ke", &Mtl::Ke}};

struct MapRow {
    const char *keyword;
    char (Mtl::*field)[kTokenSize];
};
const MapRow kMapRows[] = {{"map_Ka", &Mtl::map_Ka}, {"map_Kd", &Mtl::map_Kd}, {"map_Ks", &Mtl::map_Ks},
                           {"map_Ke", &Mtl::map_Ke}, {"map_d", &Mtl::map_d},   {"map_bump", &Mtl::map_bump},
                           {"bump", &Mtl::map_bump}};

// Applies one statement of the current material.
void ApplyStatement(const char *keyword, char *line, int pos, Mtl *mtl)
{
    for (const ColourRow &row : kColourRows)
        if (strcmp(keyword, row.keyword) == 0) {
            mtl->*row.field = ParseVec3(line, &pos);
            return;
        }
    // Options may come before a map's file name: the name is the last word.
    for (const MapRow &row : kMapRows)
        if (strcmp(keyword, row.keyword) == 0) {
            ParseLastName(line, &pos, mtl->*row.field);
            return;
        }
    if (strcmp(keyword, "d") == 0) {
        mtl->d = ParseFloat(line, &pos);
        mtl->Tr = 1.0f - mtl->d;
    } else if (strcmp(keyword, "Tr") == 0) {
        mtl->Tr = ParseFloat(line, &pos);
        mtl->d = 1.0f - mtl->Tr;
    } else if (strcmp(keyword, "illum") == 0) {
        mtl->illum = ParseInt(line, &pos, nullptr);
    }
}

int CountMaterials(TextSource *src)
{
    char keyword[kKeywordSize];
    int count = 0;
    ForEachLine(src, [&](char *line, size_t) {
        int pos = 0;
        ParseString(line, &pos, keyword);
        count += strcmp(keyword, "newmtl") == 0;
        return true;
    });
    return count;
}

}  // namespace

Mtl **ParseMTLText(TextSource *src)
{
    const int slots = CountMaterials(src);
    RewindText(src);
    Mtl **list =
        static_cast<Mtl **>(AllocateBlock(static_cast<size_t>(slots) + 1, sizeof(Mtl *), kZeroedBlock, "ParseMTL"));
    if (list == nullptr)
        return nullptr;
    char keyword[kKeywordSize];
    int count = 0;
    Mtl *current = nullptr;
    ForEachLine(src, [&](char *line, size_t) {
        int pos = 0;
        ParseString(line, &pos, keyword);
        if (strcmp(keyword, "newmtl") == 0) {
            // Materials beyond the first scan's count (a file that grew) are skipped.
            current =
                count < slots ? static_cast<Mtl *>(AllocateBlock(1, sizeof(Mtl), kZeroedBlock, "ParseMTL")) : nullptr;
            if (current != nullptr) {
                list[count++] = current;
                ParseName(line, &pos, current->newmtl);
            }
        } else if (current != nullptr) {
            ApplyStatement(keyword, line, pos, current);
        }
        return true;
    });
    return list;
}

Mtl **ParseMTL(const char *filename)
{
    TextSource src;
    if (!OpenTextFile(&src, filename))
        return nullptr;
    Mtl **list = ParseMTLText(&src);
    if (src.readError != 0) {
        DisposeMtlList(list);  // a library that cannot be read is as good as missing
        list = nullptr;
    }
    CloseText(&src);
    return list;
}
