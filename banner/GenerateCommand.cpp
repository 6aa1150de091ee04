#include "GenerateCommand.h"

#include "ResultFile.h"
#include "ResultText.h"

namespace korvane {

void generateSnippets(GenerateView& view, const std::string& resultFilePath)
{
    const SnippetInputs inputs{view.siteAddressText(), view.serverIpText(), view.serverPortText()};

    // The file gets the lines as built, not as the window shows them: a shown line may break where
    // a field held a line or paragraph separator.
    ResultText result;
    view.clearResult();
    for (const BannerKind& kind : BannerCatalogue::all()) {
        if (view.isKindSelected(kind.position)) {
            result.lines.push_back(buildSnippet(kind, inputs));
            view.appendResultLine(result.lines.back(), kind, inputs);
        }
    }

    writeResultFile(resultFilePath, result.textForm());
    view.showPreview(resultFilePath);
}

} // namespace korvane
