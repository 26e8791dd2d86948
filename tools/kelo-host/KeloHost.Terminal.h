// The terminal standard error goes to, if any. Apart from the rest of kelo-host because it
// needs the system's headers.
#pragma once

bool StandardErrorIsTerminal();
// Its width in columns: what the terminal says, else $COLUMNS, else 80.
int TerminalColumns();
