#pragma once

#include <QLatin1String>

// The names windows are registered, tracked and found under, and the names of
// the commands that open the rest. Open, find and register by these only: a
// misspelt name then fails to compile instead of opening nothing.
namespace koravel::form {

// Made by the registry.
inline constexpr QLatin1String frmBangumi{"frmBangumi"};
inline constexpr QLatin1String frmJKDataSearch{"frmJKDataSearch"};
inline constexpr QLatin1String frmChosei{"frmChosei"};
inline constexpr QLatin1String frmKin{"frmKin"};
inline constexpr QLatin1String frmJyoken{"frmJyoken"};
inline constexpr QLatin1String frmBunseki{"frmBunseki"};
inline constexpr QLatin1String frmGra{"frmGra"};
inline constexpr QLatin1String frmYoso{"frmYoso"};
inline constexpr QLatin1String frmLoginSettei{"frmLoginSettei"};
inline constexpr QLatin1String frmShushi{"frmShushi"};
inline constexpr QLatin1String frmZandaka{"frmZandaka"};
inline constexpr QLatin1String frmNyukin{"frmNyukin"};
inline constexpr QLatin1String frmSeisan{"frmSeisan"};
inline constexpr QLatin1String frmEnv{"frmEnv"};
inline constexpr QLatin1String frmMDBSaiteki{"frmMDBSaiteki"};
inline constexpr QLatin1String frmTimeAdj{"frmTimeAdj"};
inline constexpr QLatin1String frmAbout{"frmAbout"};

// Opened by a command, tracked under this name once made.
inline constexpr QLatin1String frmMarkYoso{"frmMarkYoso"};
inline constexpr QLatin1String frmChat{"frmChat"};

// The main window, found among the top-level windows.
inline constexpr QLatin1String MDIfrmMain{"MDIfrmMain"};

}  // namespace koravel::form

namespace koravel::command {

inline constexpr QLatin1String IPATLogin{"IPATLogin"};
inline constexpr QLatin1String ShowChat{"ShowChat"};
inline constexpr QLatin1String OpenSupport{"OpenSupport"};
// Modal windows, shown by their commands under their own names.
inline constexpr QLatin1String frmMarkYoso = form::frmMarkYoso;
inline constexpr QLatin1String frmKohoUmaJyoken{"frmKohoUmaJyoken"};

}  // namespace koravel::command
