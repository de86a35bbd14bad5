/*
 * Holds the single open INI store and, for each TSetting object, a table of typed slots. Declaring
 * a property calls Register, which fills its slot from the store; the destructor calls Save, which
 * copies the slots back into the store in memory. The disk file is written through UpdateFile,
 * which retargeting and closing also call. Settings objects must therefore be freed before
 * CloseSettingsStore, or their last values are lost.
 */
#include "Services/Core/SettingsBase.h"

#include "Services/Core/Utilities.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace velto {

namespace {

std::unique_ptr<TIniFile>& Store()
{
    static std::unique_ptr<TIniFile> store;
    return store;
}

} // namespace

bool OpenSettingsStore(const QString& fileName)
{
    auto store = std::make_unique<TIniFile>();
    // A failed load counts only if the file exists; otherwise this is taken as a first start and
    // the new store is kept.
    if (!store->LoadFromFile(fileName) && QFileInfo::exists(fileName)) {
        qWarning("Settings file %s cannot be read; settings stay at their defaults", qPrintable(fileName));
        Store().reset();
        return false;
    }
    Store() = std::move(store);
    return true;
}

bool OpenSettingsStore()
{
    return OpenSettingsStore(TPathUtilities::GetConfigFileName());
}

TIniFile* SettingsStore()
{
    return Store().get();
}

bool UpdateFile()
{
    TIniFile* store = SettingsStore();
    if (!store)
        return false;
    if (store->UpdateFile())
        return true;
    qWarning("Settings file %s cannot be written", qPrintable(store->FileName()));
    return false;
}

bool RetargetSettingsStore(const QString& fileName)
{
    TIniFile* store = SettingsStore();
    if (!store)
        return false;
    // The new name stays even if the write fails, so a later UpdateFile tries the new file again.
    store->SetFileName(fileName);
    return UpdateFile();
}

bool RetargetSettingsStore()
{
    return RetargetSettingsStore(TPathUtilities::GetConfigFileName());
}

void CloseSettingsStore()
{
    UpdateFile();
    Store().reset();
}

TSetting::TSetting(const QString& sectionName) : FSectionName(sectionName) {}

TSetting::TSetting(const QString& sectionName, TDefaultsOnly) : FSectionName(sectionName), FDefaultsOnly(true) {}

TSetting::~TSetting()
{
    Save();
}

int TSetting::Register(const QString& key, TSettingKind kind, const TValue& defaultValue, int32_t lastOrdinal)
{
    // Value starts equal to Default, which makes the default the fallback of the first read. The
    // caller gets an index because a pointer into FSlots would dangle when later registrations
    // make the vector grow.
    FSlots.push_back({key, kind, lastOrdinal, defaultValue, defaultValue});
    const TIniFile* store = FDefaultsOnly ? nullptr : SettingsStore();
    if (store)
        ReadSlot(*store, FSlots.back());
    return int(FSlots.size() - 1);
}

void TSetting::ReadSlot(const TIniFile& store, TSlot& slot)
{
    switch (slot.Kind) {
    case TSettingKind::skInteger:
    case TSettingKind::skBoolean:
        slot.Value = store.ReadInteger(FSectionName, slot.Key, std::get<int32_t>(slot.Value));
        break;
    case TSettingKind::skEnumeration: {
        // An ordinal the enumeration does not have would be an invalid value in C++.
        const int32_t ordinal = store.ReadInteger(FSectionName, slot.Key, std::get<int32_t>(slot.Value));
        // TDockStyle has LastOrdinal 1: a stored 1 is taken, while 2 or -1 leaves the slot as it
        // was, at its default during registration and at its current value during a later Load.
        if (ordinal >= 0 && ordinal <= slot.LastOrdinal)
            slot.Value = ordinal;
        break;
    }
    case TSettingKind::skFloat:
        slot.Value = store.ReadFloat(FSectionName, slot.Key, std::get<double>(slot.Value));
        break;
    case TSettingKind::skString:
        slot.Value = store.ReadString(FSectionName, slot.Key, std::get<QString>(slot.Value));
        break;
    }
}

void TSetting::WriteSlot(TIniFile& store, const TSlot& slot) const
{
    switch (slot.Kind) {
    case TSettingKind::skInteger:
    case TSettingKind::skEnumeration:
        store.WriteInteger(FSectionName, slot.Key, std::get<int32_t>(slot.Value));
        break;
    case TSettingKind::skBoolean:
        store.WriteBool(FSectionName, slot.Key, std::get<int32_t>(slot.Value) != 0);
        break;
    case TSettingKind::skFloat:
        store.WriteFloat(FSectionName, slot.Key, std::get<double>(slot.Value));
        break;
    case TSettingKind::skString:
        store.WriteString(FSectionName, slot.Key, std::get<QString>(slot.Value));
        break;
    }
}

bool TSetting::Load()
{
    const TIniFile* store = FDefaultsOnly ? nullptr : SettingsStore();
    if (!store)
        return false;
    for (TSlot& slot : FSlots)
        ReadSlot(*store, slot);
    return true;
}

bool TSetting::Save()
{
    TIniFile* store = FDefaultsOnly ? nullptr : SettingsStore();
    if (!store)
        return false;
    // Save changes only the store in memory; the folder is made ready for the later write to disk.
    if (!store->FileName().isEmpty())
        TPathUtilities::CreateDirForFile(store->FileName());
    // A section written for the first time gets its keys in alphabetical order.
    std::vector<const TSlot*> sorted;
    for (const TSlot& slot : FSlots)
        sorted.push_back(&slot);
    // Pointers are sorted, not FSlots itself, because properties find their slots by index. Keys
    // compare as text, so Recent10 comes before Recent2.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TSlot* a, const TSlot* b) { return a->Key.compare(b->Key, Qt::CaseInsensitive) < 0; });
    for (const TSlot* slot : sorted)
        WriteSlot(*store, *slot);
    return true;
}

void TSetting::ResetToDefault()
{
    // The store keeps the old values until the next Save.
    for (TSlot& slot : FSlots)
        slot.Value = slot.Default;
}

void TSetting::DeleteKey(const QString& key)
{
    if (TIniFile* store = SettingsStore())
        store->DeleteKey(FSectionName, key);
}

} // namespace velto
