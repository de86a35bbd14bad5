#pragma once

#include "Services/Core/IniFile.h"

#include <QString>

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace velto {

// The settings store: one INI image of "config.cfg" held in memory for the whole run,
// read before any window exists and written to disk at the very end. Settings objects
// read their sections from it when created and write them back when freed.

// Opens the store on a settings file; a missing file gives an empty store. A file that
// exists but cannot be read leaves no store, so that nothing overwrites it. Returns
// whether a store exists.
bool OpenSettingsStore(const QString& fileName);
// On the program's settings file, "config.cfg" in the settings folder.
bool OpenSettingsStore();
// The store, none when it is not open.
TIniFile* SettingsStore();
// Writes the store to its file at once; a failure is logged and leaves the old file.
bool UpdateFile();
// Points the store at another settings file (a switch to or from portable mode) and
// writes it there at once.
bool RetargetSettingsStore(const QString& fileName);
// To the settings file the folders name now: called right after the portable marker
// was created or removed.
bool RetargetSettingsStore();
// Writes the store (a failure is logged) and closes it.
void CloseSettingsStore();

enum class TSettingKind { skInteger, skEnumeration, skBoolean, skFloat, skString };

template <class T> class TSettingProperty;

// The base of every options object. Each persisted option is a TSettingProperty member
// whose value lives in a table the base owns: a property reads its key when it is
// declared (after its default is set), and the base's destructor writes the whole table,
// so neither needs a virtual call from a constructor or destructor. The key is the
// option's name, the section the object's.
//
// Adding an options class takes its section and one line per option:
//     class TfrmBevelSetting : public TSetting {
//     public:
//         TfrmBevelSetting() : TSetting("frmBevel") {}
//         TSettingProperty<int32_t> Depth{this, "Depth", 3};
//     };
class TSetting {
public:
    virtual ~TSetting();
    TSetting(const TSetting&) = delete;
    TSetting& operator=(const TSetting&) = delete;

    const QString& SectionName() const { return FSectionName; }

    // Reads every option again, its current value as the fallback. False without a store
    // and for an object of defaults only.
    bool Load();
    // Writes every option in alphabetical order of keys. False without a store and for an
    // object of defaults only.
    bool Save();
    // Every option back to its default.
    void ResetToDefault();

protected:
    explicit TSetting(const QString& sectionName);
    // An object of declared defaults only: it never reads the store and never writes it.
    struct TDefaultsOnly {};
    TSetting(const QString& sectionName, TDefaultsOnly);

    // For subclasses that keep extra keys of their own in the section (numbered lists).
    TIniFile* Store() const { return SettingsStore(); }
    void DeleteKey(const QString& key);

private:
    template <class T> friend class TSettingProperty;
    using TValue = std::variant<int32_t, double, QString>;
    struct TSlot {
        QString Key;
        TSettingKind Kind;
        int32_t LastOrdinal;
        TValue Value;
        TValue Default;
    };

    int Register(const QString& key, TSettingKind kind, const TValue& defaultValue, int32_t lastOrdinal);
    void ReadSlot(const TIniFile& store, TSlot& slot);
    void WriteSlot(TIniFile& store, const TSlot& slot) const;

    QString FSectionName;
    std::vector<TSlot> FSlots;
    bool FDefaultsOnly = false;
};

// The range of an enumeration kept in settings: each such enumeration declares, next to
// itself, `constexpr int32_t SettingEnumLast(TEnum) { return int32_t(TEnum::lastMember); }`.
// A stored ordinal outside 0..last reads as the default.

// One persisted option: bool, int32_t (integers and signed colours), uint32_t (ARGB colours,
// stored as signed 32-bit numbers), double, QString or an enumeration.
template <class T> class TSettingProperty {
public:
    TSettingProperty(TSetting* owner, const char* key, T defaultValue)
        : FOwner(owner), FIndex(owner->Register(QString::fromLatin1(key), Kind(), ToValue(defaultValue), LastOrdinal()))
    {
    }
    TSettingProperty(const TSettingProperty&) = delete;
    TSettingProperty& operator=(const TSettingProperty&) = delete;

    T Get() const { return FromValue(FOwner->FSlots[size_t(FIndex)].Value); }
    T Default() const { return FromValue(FOwner->FSlots[size_t(FIndex)].Default); }
    void Set(T value) { FOwner->FSlots[size_t(FIndex)].Value = ToValue(value); }
    const QString& Key() const { return FOwner->FSlots[size_t(FIndex)].Key; }

    operator T() const { return Get(); }
    TSettingProperty& operator=(T value)
    {
        Set(value);
        return *this;
    }

private:
    static constexpr TSettingKind Kind()
    {
        if constexpr (std::is_same_v<T, bool>)
            return TSettingKind::skBoolean;
        else if constexpr (std::is_enum_v<T>)
            return TSettingKind::skEnumeration;
        else if constexpr (std::is_same_v<T, double>)
            return TSettingKind::skFloat;
        else if constexpr (std::is_same_v<T, QString>)
            return TSettingKind::skString;
        else {
            static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>, "unsupported option type");
            return TSettingKind::skInteger;
        }
    }
    static int32_t LastOrdinal()
    {
        if constexpr (std::is_enum_v<T>)
            return SettingEnumLast(T{});
        else
            return 0;
    }
    static TSetting::TValue ToValue(T value)
    {
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, QString>)
            return value;
        else
            return int32_t(value);
    }
    static T FromValue(const TSetting::TValue& value)
    {
        if constexpr (std::is_same_v<T, double> || std::is_same_v<T, QString>)
            return std::get<T>(value);
        else if constexpr (std::is_same_v<T, bool>)
            return std::get<int32_t>(value) != 0;
        else if constexpr (std::is_same_v<T, uint32_t>)
            return uint32_t(std::get<int32_t>(value));
        else
            return T(std::get<int32_t>(value));
    }

    TSetting* FOwner;
    int FIndex;
};

} // namespace velto
