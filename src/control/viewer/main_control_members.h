#pragma once
// The members of _MainControl_ID6, the viewer's dual interface, one line each in the order
// of its function table. Each runs the procedure (or, for a property, reads or writes the
// variable) of the same name in MainControl_ID6:
//   PROPERTY(name, dispatch id, type)
//   METHOD(name, dispatch id, result, (type, parameter)...)
//   GUARDED_METHOD(...)   a method refused while a run is under way
// Types are the tags of com/core/dual_members.h. The early-bound interface, the automation
// object's forwarders, the dispatch table, the type information and the dispatch ids are
// all expanded from this list (control/server/control_members.h).
#define MAIN_CONTROL_ID6_MEMBERS(PROPERTY, METHOD, GUARDED_METHOD)                     \
    PROPERTY(EndNow, 0x40030024, BOOL)                                                 \
    METHOD(GetClickedHotspot, 0x60030003, I2)                                          \
    METHOD(ResetClickedHotspot, 0x60030004, VARIANT)                                   \
    METHOD(PassHotspotsReference, 0x60030005, VOID, (REF_VARIANT, imgRef))             \
    METHOD(PassTimedEventReference, 0x60030006, VOID, (REF_VARIANT, timerRef))         \
    METHOD(PassActionObjectReference, 0x60030007, VOID, (REF_VARIANT, ActionObjRef))   \
    METHOD(IsEngineRunning, 0x60030008, BOOL)                                          \
    METHOD(Pause, 0x6003000B, VOID, (R8, dInterval), (OPT_BOOL, bNoDoEvents))          \
    METHOD(StartEngine, 0x6003000C, VOID)                                              \
    METHOD(DoEngineSingleLoop, 0x6003000D, VOID)                                       \
    METHOD(StopEngine, 0x60030010, VOID)                                               \
    METHOD(LoadPictureFromSTDPicture, 0x60030011, VOID, (REF_DISPATCH, stdPictureRef), \
           (BSTR, sTempFolder))                                                        \
    METHOD(LoadPictureFromPictureBox, 0x60030012, VOID, (REF_VARIANT, PicBoxRef))      \
    METHOD(LockMouse, 0x60030013, VOID)                                                \
    METHOD(UnlockMouse, 0x60030014, VOID)                                              \
    METHOD(SetAngle, 0x60030015, VOID, (I4, lAngle))                                   \
    METHOD(SetCylinderHeight, 0x60030016, VOID, (I4, lCylinderHeightParam))            \
    METHOD(BltToPicBox, 0x60030017, VOID, (REF_VARIANT, NewPicBoxForBlt))              \
    METHOD(DoBltToPicMain, 0x60030018, VOID)                                           \
    METHOD(MainLoop, 0x6003001A, VOID, (OPT_BOOL, bDoNotloop))                         \
    GUARDED_METHOD(Init, 0x6003001C, BOOL, (I4, lHwnd))                                \
    METHOD(LoadTextureFromSTDPicture, 0x6003001F, BOOL, (REF_DISPATCH, stdPictureRef)) \
    METHOD(LoadTextureFromPictureBox, 0x60030020, BOOL, (REF_VARIANT, PicBoxRef))      \
    METHOD(LoadTextureFromFile, 0x60030021, BOOL, (REF_BSTR, FileName))                \
    GUARDED_METHOD(CleanUp, 0x60030026, VOID)                                          \
    METHOD(LoadTexture, 0x6003002C, BOOL, (REF_BSTR, FileName))                        \
    METHOD(PauseComponent, 0x6003002D, VOID)                                           \
    METHOD(ResumeComponent, 0x6003002E, VOID)                                          \
    METHOD(GetPictureBoxRef, 0x6003002F, VARIANT)
