#pragma once

namespace kovar::framework {

// Style of a search dialog: a plain pick list, or a pick list with the word-search panel.
enum class pgStyle { pgSingle, pgWordSearch };

} // namespace kovar::framework
