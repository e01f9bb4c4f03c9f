#pragma once
// The flow's posted messages: the flow-definition veks post them to the desk
// top window with the flow vek as the first and the target vek as the
// second parameter; the flow vek's controller turns them into events of the
// same numbers for the target. Their names are the flow's registered names.
inline constexpr unsigned ZOFLOW_MSG_UPDATESCREEN = 0x70010000u;  // "ZoFlowVek_EventMsg_UpdateScreen"
inline constexpr unsigned ZOFLOW_MSG_JUDGECONDITION = 0x70020000u;  // "ZoFlowVek_EventMsg_JudgeCondition"
inline constexpr unsigned ZOFLOW_MSG_CARRY = 0x70030000u;  // "ZoFlowVek_EventMsg_Carry"
