#pragma once

#include "Model/CommonTypes.h"
#include "Platform/peRes.h"
#include "Services/Core/ProgressWindow.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace velto {

// A group to delete.
struct TNameLanguage {
    QString ResName;
    uint16_t Language = 0;
};
using TDeleteArray = std::vector<TNameLanguage>;

// An ".ico" or ".cur" file to add as a group, with its display name, the group's
// resource name ("#" and digits for a numbered one) and language.
struct TPathNameLanguage {
    QString Path;
    QString Name;
    QString ResName;
    uint16_t Language = 0;
};
using TAddArray = std::vector<TPathNameLanguage>;

// Applies edit lists to the icon groups (or cursor groups) of a Windows binary or
// library. Each of DelIcons, AddIcons and AddNames is one complete rewrite of the
// file; a failure inside one leaves the file as the previous one left it.
class TResourceEditor {
public:
    explicit TResourceEditor(const QString& FileName);
    ~TResourceEditor();
    TResourceEditor(const TResourceEditor&) = delete;
    TResourceEditor& operator=(const TResourceEditor&) = delete;

    // Deletes each group with the members no other group uses.
    bool DelIcons(const TDeleteArray& List);
    // Adds each file as a group whose members get the first free "#" numbers. Any file
    // that cannot be added fails the whole operation, so that the display names
    // written later still match the groups.
    bool AddIcons(const TAddArray& List);
    // Writes the library names resource: the kind's marker, then the display names in
    // the order in which the groups are written. An empty list writes nothing: false.
    bool AddNames(const TAddArray& List);
    // Deletions, additions and, when WriteNames is set, the names resource in one
    // rewrite of the file: it changes only when all of them succeed. An empty Names list
    // then removes the names resource (a library whose groups were all deleted). The
    // progress gets one step per deletion and per addition.
    bool ApplyEdits(const TDeleteArray& Deletions, const TAddArray& Additions, const TAddArray& Names, bool WriteNames);

    bool OpenResourceForUpdate();
    bool CloseResourceWithSave();
    bool CloseResourceWithCancel();
    // The names of the member resources the file holds now.
    void FillName();
    // "#" and the first number from 1 that the list does not hold, letter case ignored.
    static QString GetUniqueName(const QStringList& Names);
    bool AddIcon(const QString& Path, const QString& ResName, uint16_t Language);
    // Whether AddIcon can store the file as a group of the kind: the kind's header, at
    // least one image, and every directory entry inside the file.
    static bool CanAdd(const QByteArray& File, TResType Kind);

    QString FileName;
    TResourceUpdateHandle ResourceHandle = nullptr;
    QStringList IconNames;
    // Steps once per group added or deleted; the window follows on the taskbar.
    IProgressWindow* FProgress = nullptr;
    TResType FResType = rtIcon;

private:
    uint16_t GroupType() const;
    uint16_t MemberType() const;
    void StepProgress();
    // The names resource of the groups: marker, then each display name in the order in
    // which the groups are written.
    QByteArray NamesResource(const TAddArray& List, uint16_t& Language) const;
    void DeleteGroup(const TNameLanguage& Item);
};

} // namespace velto
