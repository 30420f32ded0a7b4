/*
 * Lets tests read and drive PlayFabStatic's file transfers and set its static members back. Those
 * members outlive a single test, so without a call to Reset the next test would start with the
 * lock, file name or data that the last one left.
 */
#pragma once
// Reaches the private state and transfer chain of PlayFabStatic, and puts it back as before any code ran.
#include "services/PlayFabStatic.h"

struct PlayFabStaticProbe {
    static void Reset() {
        PlayFabStatic::userDataDic.reset();
        PlayFabStatic::titleDataDic.reset();
        PlayFabStatic::playFabId.clear();
        PlayFabStatic::ActionFunc = nullptr;
        PlayFabStatic::entityId.clear();
        PlayFabStatic::entityType.clear();
        PlayFabStatic::entityToken.clear();
        PlayFabStatic::GlobalFileLock = 0;
        // Left without a value, which is a different state from holding an empty name.
        PlayFabStatic::ActiveFileName.reset();
        PlayFabStatic::upLoadData.reset();
        PlayFabStatic::downLoadData.reset();
    }
    static int Lock() { return PlayFabStatic::GlobalFileLock; }
    static const std::optional<std::string>& ActiveFileName() { return PlayFabStatic::ActiveFileName; }
    // Not const, unlike DownloadData, so a test can also put upload bytes in place.
    static std::optional<std::vector<std::uint8_t>>& UploadData() { return PlayFabStatic::upLoadData; }
    static const std::optional<std::vector<std::uint8_t>>& DownloadData() { return PlayFabStatic::downLoadData; }
    static sdk::EntityKey Entity() { return {PlayFabStatic::entityId, PlayFabStatic::entityType}; }
    static void LoadFiles(const std::string& name) { PlayFabStatic::LoadFiles(name); }
    static void UploadFile(const std::string& name) { PlayFabStatic::UploadFile(name); }
};
