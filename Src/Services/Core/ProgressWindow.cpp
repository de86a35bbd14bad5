/*
 * Keeps one process-wide factory in a function-local static, so it can be installed even during
 * another source file's static initialisation.
 */
#include "Services/Core/ProgressWindow.h"

namespace velto {

namespace {

TProgressWindowFactory& Factory()
{
    static TProgressWindowFactory factory;
    return factory;
}

} // namespace

void SetProgressWindowFactory(TProgressWindowFactory Factory_)
{
    Factory() = std::move(Factory_);
}

std::unique_ptr<IProgressWindow> CreateProgressWindow()
{
    return Factory() ? Factory()() : nullptr;
}

} // namespace velto
