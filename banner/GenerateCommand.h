#pragma once

#include "BannerCatalogue.h"
#include "Snippet.h"

#include <string>

namespace korvane {

// What the Generate command needs of the window that runs it.
class GenerateView {
public:
    virtual ~GenerateView() = default;

    virtual std::string siteAddressText() const = 0;
    virtual std::string serverIpText() const = 0;
    virtual std::string serverPortText() const = 0;
    virtual bool isKindSelected(int position) const = 0;

    virtual void clearResult() = 0;
    // The line comes with the kind and inputs it was built from, for views that offer it in other forms.
    virtual void appendResultLine(const std::string& line, const BannerKind& kind, const SnippetInputs& inputs) = 0;

    // Asks the preview to show the file; returns without waiting for it to load.
    virtual void showPreview(const std::string& path) = 0;
};

// Reads the inputs, replaces the shown result with one line per selected kind in catalogue
// order, writes the text form of those lines to the result file and asks for the preview, in
// that order. A failure ends the command where it happens and propagates; the effects of the
// earlier steps remain.
void generateSnippets(GenerateView& view, const std::string& resultFilePath);

} // namespace korvane
