// The engine's side of the channel functions. The engine lives in kelo_cdda_basscd; bass only
// forwards to these, so both libraries share one state per process.
#pragma once

#include "platform/bass/KELOSimBASS.h"

extern "C" {
KELOSIM_API BOOL KELOSimChannel_Init(int32_t Device, DWORD Freq, DWORD Flags, void* Win, const void* Clsid);
KELOSIM_API int32_t KELOSimChannel_ErrorGetCode(void);
KELOSIM_API BOOL KELOSimChannel_SetConfig(DWORD Option, DWORD Value);
KELOSIM_API BOOL KELOSimChannel_SetAttribute(DWORD Handle, DWORD Attribute, float Value);
KELOSIM_API BOOL KELOSimChannel_GetInfo(DWORD Handle, BASS_CHANNELINFO* Info);
KELOSIM_API QWORD KELOSimChannel_GetLength(DWORD Handle, DWORD Mode);
KELOSIM_API QWORD KELOSimChannel_GetPosition(DWORD Handle, DWORD Mode);
KELOSIM_API BOOL KELOSimChannel_SetPosition(DWORD Handle, QWORD Position, DWORD Mode);
KELOSIM_API DWORD KELOSimChannel_GetData(DWORD Handle, void* Buffer, DWORD Length);
KELOSIM_API BOOL KELOSimChannel_StreamFree(DWORD Handle);
}
