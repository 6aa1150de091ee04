#include "GenerateCommand.h"

#include "ResultFile.h"

namespace korvane {

void generateSnippets(GenerateView& view, const std::string& resultFilePath)
{
    const SnippetInputs inputs{view.siteAddressText(), view.serverIpText(), view.serverPortText()};

    view.clearResult();
    for (const BannerKind& kind : BannerCatalogue::all()) {
        if (view.isKindSelected(kind.position))
            view.appendResultLine(buildSnippet(kind, inputs), kind, inputs);
    }

    writeResultFile(resultFilePath, view.resultTextForm());
    view.showPreview(resultFilePath);
}

} // namespace korvane
