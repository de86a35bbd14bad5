#pragma once

#include <cstdint>
#include <memory>

namespace velto {

enum class TTaskBarProgressState { tbpsNone, tbpsIndeterminate, tbpsNormal, tbpsError, tbpsPaused };

// Where the program's taskbar progress goes.
class ITaskbarProgress {
public:
    virtual ~ITaskbarProgress() = default;
    virtual bool SetState(TTaskBarProgressState state) = 0;
    // completed of total, total above 0.
    virtual bool SetValue(uint64_t completed, uint64_t total) = 0;
};

// Creates the taskbar connection once and keeps it: a launcher-entry signal on the
// session bus where one exists. True when a connection exists.
bool InitializeTaskbarAPI();
bool CheckAPI();
// Both do nothing and return False without a connection.
bool SetTaskbarProgressState(TTaskBarProgressState state);
bool SetTaskbarProgressValue(uint64_t completed, uint64_t total);
// Replaces the connection (tests install a recorder); none releases it.
void SetTaskbarProgress(std::unique_ptr<ITaskbarProgress> progress);

// The session-bus backend: the launcher-entry "Update" signal that docks and task bars
// show as progress on the program's button.
class TLauncherEntryProgress : public ITaskbarProgress {
public:
    // The desktop file the launcher entry names.
    static constexpr const char* AppUri = "application://Velto2.desktop";

    bool SetState(TTaskBarProgressState state) override;
    bool SetValue(uint64_t completed, uint64_t total) override;

private:
    bool Send();
    TTaskBarProgressState FState = TTaskBarProgressState::tbpsNone;
    double FProgress = 0.0;
};

} // namespace velto
