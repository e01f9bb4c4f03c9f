#pragma once
// Process-wide objects of the kernel's start-up.
//
// So far only the message catalogue's holder; the common object and the
// start-up and release functions come with the kernel's start-up work.
class ZOMessage;

void SetErrMsg(ZOMessage *catalogue);
ZOMessage *GetDesktopErrMsg();
ZOMessage *Get_ErrMsg();
