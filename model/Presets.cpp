/*
 * Translates between stored agent and icon size settings and the rows of the preset lists. An
 * absent setting has a meaning of its own: the default agent, or the assumed icon size.
 */
#include "model/Presets.h"

#include <cmath>

#include "model/Text.h"

namespace wrenlight {

EditorAgentSelection editorAgentSelection(const std::optional<std::string>& storedAgent) {
  if (!storedAgent) {
    return {0, {}};
  }
  // Row 0 and the custom row have no agent to compare, so the search runs from 1 to 5; an agent
  // none of them has is shown as custom text.
  for (std::size_t row = 1; row < kCustomAgentRow; ++row) {
    if (kEditorAgentPresets[row].agent == *storedAgent) {
      return {row, {}};
    }
  }
  return {kCustomAgentRow, *storedAgent};
}

std::optional<std::string> agentForEditorRow(std::size_t row, std::string_view customText) {
  if (row == kCustomAgentRow) {
    std::string trimmed = trimWhitespaceAndNewlines(customText);
    if (trimmed.empty()) {
      return std::nullopt;
    }
    return trimmed;
  }
  // Row 0 and any row past the end fall through to the absent agent.
  if (row < kEditorAgentPresets.size() && kEditorAgentPresets[row].agent) {
    return std::string(*kEditorAgentPresets[row].agent);
  }
  return std::nullopt;
}

bool menuAgentRowIsChecked(const BrowserAgentPreset& row,
                           const std::optional<std::string>& storedAgent) {
  if (!row.agent || !storedAgent) {
    return !row.agent && !storedAgent;
  }
  return *row.agent == *storedAgent;
}

bool iconSizeRowMatches(const IconSizePreset& row, const std::optional<double>& storedSize) {
  // The tolerance absorbs small differences in a stored double: 15.05 matches the row of 15, while
  // 15.5 matches no row.
  return std::fabs(row.size - storedSize.value_or(kAssumedIconSize)) < 0.1;
}

std::optional<std::size_t> iconDialogSizeRow(const std::optional<double>& storedSize) {
  for (std::size_t row = 0; row < kEditorIconSizePresets.size(); ++row) {
    if (iconSizeRowMatches(kEditorIconSizePresets[row], storedSize)) {
      return row;
    }
  }
  return std::nullopt;
}

std::size_t editorIconSizeRow(const std::optional<double>& storedSize) {
  return iconDialogSizeRow(storedSize).value_or(kMediumSizeRow);
}

}  // namespace wrenlight
