#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace velto {

// Where a batch job's outputs are written and how they get their names. Writers write
// under the output's own name into a private staging folder (user-only access) inside
// the output folder; publishing moves a finished file to the first free name without
// ever replacing an entry, so no incomplete file carries an output name and nothing is
// overwritten. The staging folder is removed when the object goes; one left by a killed
// process carries that process's id and is removed by the next job into the folder once
// the process is gone.
class TBatchOutput {
public:
    // The prefix of staging folder names, followed by the process id and "-".
    static constexpr const char* StagingPrefix = ".velto-batch-";

    explicit TBatchOutput(const QString& Dir);
    ~TBatchOutput();
    TBatchOutput(const TBatchOutput&) = delete;
    TBatchOutput& operator=(const TBatchOutput&) = delete;

    // False when the staging folder could not be made (an unwritable output folder).
    bool IsValid() const;
    // The output folder, absolute, with a trailing separator.
    const QString& Dir() const { return FDir; }
    // A fresh staging folder of its own for item Index, with a trailing separator; empty
    // when it could not be made.
    QString ItemFolder(int Index) const;
    // Removes item Index's staging folder with whatever is left in it.
    void RemoveItemFolder(int Index) const;
    // Moves Staged to Wanted or, when that is taken, to the first free numbered name;
    // the name it got, or none when the move failed (Staged is then removed). One thread
    // at a time: a job publishes in list order.
    std::optional<QString> Publish(const QString& Staged, const QString& Wanted);
    // Makes the published names durable: one sync of the output folder.
    void Sync() const;
    // Removes the staging folder now; nothing can be staged afterwards.
    void RemoveStaging();

    // The name unchanged when no directory entry has it (a link, dangling or not, and a
    // folder count as taken); otherwise base + " (N)" + extension with the first free N
    // from 2 on.
    static QString GetUniqueFileName(const QString& FileName);
    // The same, trying the numbers from First on (2 and below: the name itself first);
    // Number returns the number of the name found (1 for the name itself).
    static QString GetUniqueFileName(const QString& FileName, int First, int& Number);
    static bool Exists(const QString& FileName);
    // A name part taken from inside a file made safe for a file name: path separators,
    // the characters Windows names never hold, NUL and control characters become "_",
    // and the part is cut at a character boundary to MaxBytes bytes of UTF-8.
    static QString CleanNamePart(const QString& Part, int MaxBytes);
    // The most bytes a name part may have so that Prefix + part + " (N)" + Suffix fits a
    // file name.
    static int RoomFor(const QString& Prefix, const QString& Suffix);
    // Removes the staging folders in Dir whose process is gone.
    static void RemoveStaleStaging(const QString& Dir);

    // Runs just before each rename with the name about to be taken (tests plant files).
    std::function<void(const QString& Name)> BeforeRename;

private:
    // 0 on success, else the errno of the failed move.
    static int MoveNoReplace(const QString& From, const QString& To);

    QString FDir;
    std::unique_ptr<QTemporaryDir> FStaging;
    // Per wanted name, the number its last output got: a job's later outputs of that
    // name start looking above it, so that many outputs of one name publish in linear
    // time.
    std::map<QString, int> FLastNumber;
};

} // namespace velto
