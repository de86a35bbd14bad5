/*
 * Keeps one process-wide factory pointer, so this layer can create an extraction without knowing
 * its implementation; while unset, creation yields null.
 */
#include "Formats/ExtractSeam.h"

#include "Model/VTMultiImage.h"

namespace velto {

namespace {

TExtractionFactory& Registered()
{
    static TExtractionFactory factory = nullptr;
    return factory;
}

} // namespace

void SetExtractionFactory(TExtractionFactory Factory)
{
    Registered() = Factory;
}

std::unique_ptr<IExtraction> CreateExtraction()
{
    return Registered() ? Registered()() : nullptr;
}

} // namespace velto
