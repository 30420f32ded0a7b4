// The entity-file operations of PlayFabStatic. GlobalFileLock counts the file requests in flight: each
// step adds one when it sends a request and takes one off once that request's outcome is handled, so it is
// 0 exactly when nothing is in flight, and a transfer may start only then.
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "sdk/backend/BackendService.h"
#include "sdk/backend/BackendTransport.h"
#include "services/PlayFabStatic.h"

int PlayFabStatic::GlobalFileLock = 0;
// Set by LoadFiles and UploadFile and kept after the transfer ends; the later steps read the name
// from here.
std::optional<std::string> PlayFabStatic::ActiveFileName;
// The bytes that OnInitiateUpload sends; while unset, an empty body is sent.
std::optional<std::vector<std::uint8_t>> PlayFabStatic::upLoadData;
// The bytes of the last successful download; a failed one leaves them as they were.
std::optional<std::vector<std::uint8_t>> PlayFabStatic::downLoadData;

PlayFabStatic::FileOperationRefused::FileOperationRefused()
    : std::runtime_error(
          "This example overly restricts file operations for safety. Careful consideration must be made when doing "
          "multiple file operations in parallel to avoid conflict.") {}

void PlayFabStatic::UploadFile_Data(const std::string&, const std::string&, std::function<void(bool)>) {}

void PlayFabStatic::DownloadFile_Data(engine::Component*, const std::string&, const std::string&,
                                      std::function<void(bool)>) {}

sdk::EntityKey PlayFabStatic::Entity() { return {entityId, entityType}; }

// The common failure end of a step. It takes off the one count of the failed request, so a step
// that passes this callback must have added that count before sending.
void PlayFabStatic::OnSharedFailure(const sdk::BackendError& error) {
    engine::Log::Error(error.Report());
    --GlobalFileLock;
}

void PlayFabStatic::LoadFiles(const std::string& fileName) {
    // Refused before any state changes, so the running transfer keeps its ActiveFileName.
    if (GlobalFileLock != 0) throw FileOperationRefused();
    ActiveFileName = fileName;
    // Counted before sending, so that an answer arriving at once finds a count to take off.
    ++GlobalFileLock;
    sdk::BackendClient::GetFiles(Entity(), OnGetFiles, OnSharedFailure);
}

void PlayFabStatic::OnGetFiles(const sdk::GetFilesResult& result) {
    engine::Log::Info("Loading " + std::to_string(result.metadata.size()) + " files");
    for (const auto& [name, file] : result.metadata) {
        if (file.fileName != ActiveFileName) continue;
        ++GlobalFileLock;
        sdk::BackendClient::SimpleGet(
            file.downloadUrl,
            [](const std::vector<std::uint8_t>& bytes) {
                downLoadData = bytes;
                --GlobalFileLock;
            },
            [](const std::string& error) {
                engine::Log::Info(engine::OutsideText(error));
                --GlobalFileLock;
            });
    }
    --GlobalFileLock;
}

void PlayFabStatic::UploadFile(const std::string& fileName) {
    if (GlobalFileLock != 0) throw FileOperationRefused();
    ActiveFileName = fileName;
    ++GlobalFileLock;
    sdk::BackendClient::InitiateFileUploads(Entity(), {fileName}, OnInitiateUpload, OnInitiateFailed);
    engine::Log::Info("Initiate file upload:" + engine::OutsideText(fileName));
}

void PlayFabStatic::OnInitiateUpload(const sdk::InitiateUploadsResult& result) {
    if (result.uploadDetails.empty()) {
        // Nothing to upload to: end the transfer instead of reading a detail that is not there.
        engine::Log::Error("The backend gave no upload address for " + engine::OutsideText(ActiveFileName.value_or("")));
        --GlobalFileLock;
        return;
    }
    const std::string& address = result.uploadDetails.front().uploadUrl;
    ++GlobalFileLock;
    sdk::BackendClient::SimplePut(address, upLoadData.value_or(std::vector<std::uint8_t>{}), OnPutDone,
                                  [](const std::string& error) {
                                      engine::Log::Info(engine::OutsideText(error));
                                      --GlobalFileLock;
                                  });
    --GlobalFileLock;
    // The address's query is its upload token.
    engine::Log::Info("Upload file: " + engine::OutsideText(sdk::AddressForLog(address)));
}

void PlayFabStatic::OnPutDone(const std::vector<std::uint8_t>&) {
    ++GlobalFileLock;
    std::string name = ActiveFileName.value_or("");
    sdk::BackendClient::FinalizeFileUploads(Entity(), {name}, OnFinalized, OnSharedFailure);
    --GlobalFileLock;
    engine::Log::Info("Finalize file upload: " + engine::OutsideText(name));
}

void PlayFabStatic::OnFinalized(const sdk::GetFilesResult&) {
    engine::Log::Info("File upload success: " + engine::OutsideText(ActiveFileName.value_or("")));
    --GlobalFileLock;
}

void PlayFabStatic::OnInitiateFailed(const sdk::BackendError& error) {
    engine::Log::Info("OnInitFailed Error: " + engine::OutsideText(error.name) + ", report: " + error.Report());
    if (error.code != sdk::BackendErrorCode::FileOperationPending) {
        OnSharedFailure(error);
        return;
    }
    // The failed initiate's count passes to the abort: the count stays at 1 while the abort is in flight.
    std::string name = ActiveFileName.value_or("");
    sdk::BackendClient::AbortFileUploads(Entity(), {name}, OnAborted, OnSharedFailure);
    engine::Log::Info("Abort file upload: " + engine::OutsideText(name));
}

void PlayFabStatic::OnAborted(const sdk::AbortUploadsResult&) {
    // Must come before UploadFile, which throws FileOperationRefused unless the count is 0. The
    // retry then runs the chain from its first step under the same name.
    --GlobalFileLock;
    UploadFile(ActiveFileName.value_or(""));
    engine::Log::Info("Abort file upload: success");
}
