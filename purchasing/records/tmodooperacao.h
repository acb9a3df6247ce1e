#pragma once

namespace kovar::purchasing {

// Operating mode of the lot detail screen and of the single request editor, handed from the
// first to the second: a viewer, or a screen that inserts and updates.
enum class tModoOperacao { tmVisualizacao, tmInsertUpdate };

} // namespace kovar::purchasing
