// The file layer on Windows: paths are UTF-8 made UTF-16 for the wide API,
// files are opened with CreateFileW and handed out as C runtime descriptors
// in binary mode, so every byte passes as it is, 0x1A and CR included.
#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <climits>
#include <fcntl.h>
#include <io.h>

#include "platform/files_platform.h"
#include "platform/win32.h"

namespace tavlon {

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OpenResult failed(int error)
{
    return {OpenStatus::failed, -1, error};
}

HANDLE handle_of(int fd)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the C runtime keeps the handle as an integer
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

OpenResult descriptor_for(HANDLE handle, int flags)
{
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return failed(EMFILE);
    }
    return {OpenStatus::ok, fd, 0};
}

// Files are shared as on Linux: others may read, write, rename and delete
// them while they are open here.
HANDLE open_handle(const std::string& path, DWORD access, DWORD disposition)
{
    return ::CreateFileW(wide_path(path).c_str(), access, SHARE_ALL, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

OpenResult opened(HANDLE handle, int flags)
{
    return handle == INVALID_HANDLE_VALUE ? failed(errno_from(::GetLastError())) : descriptor_for(handle, flags);
}

bool is_directory(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The errno of the failed open of path; Windows refuses to open a folder as
// a file with "access denied", where Linux says "Is a directory".
int open_error(const std::string& path)
{
    const int error = errno_from(::GetLastError());
    return error == EACCES && is_directory(path) ? EISDIR : error;
}

// What names a file whatever the spelling of its path: the volume and the
// file's index on it.
struct Identity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    bool regular = false;  // a file on disk, not a folder, device or pipe

    bool operator==(const Identity& other) const
    {
        return volume == other.volume && index_high == other.index_high && index_low == other.index_low;
    }
};

bool identify(HANDLE handle, Identity& identity)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || ::GetFileInformationByHandle(handle, &information) == 0) {
        return false;
    }
    identity.volume = information.dwVolumeSerialNumber;
    identity.index_high = information.nFileIndexHigh;
    identity.index_low = information.nFileIndexLow;
    identity.regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return true;
}

// Opens path only to ask what it is: no access asked, so nothing is refused
// for sharing, and folders too.
bool identify_path(const std::string& path, Identity& identity)
{
    const HANDLE handle = ::CreateFileW(wide_path(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = identify(handle, identity);
    ::CloseHandle(handle);
    return known;
}

bool same_regular_file(HANDLE handle, const Identity& input)
{
    Identity identity;
    return identify(handle, identity) && identity.regular && identity == input;
}

}  // namespace

OpenResult open_input(const char* path)
{
    const HANDLE handle = open_handle(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        return failed(open_error(path));
    }
    return descriptor_for(handle, _O_RDONLY);
}

OpenResult open_output(const char* path, int input_fd)
{
    Identity input;
    const bool input_known = identify(handle_of(input_fd), input) && input.regular;
    // Checked before opening, so the same file is never opened for writing,
    Identity existing;
    if (input_known && identify_path(path, existing) && existing.regular && existing == input) {
        return {OpenStatus::same_file, -1, 0};
    }
    // and again on what was opened, in case the path changed in between;
    // the emptying comes only after that.
    const HANDLE handle = open_handle(path, GENERIC_WRITE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) {
        return failed(open_error(path));
    }
    if (input_known && same_regular_file(handle, input)) {
        ::CloseHandle(handle);
        return {OpenStatus::same_file, -1, 0};
    }
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::SetEndOfFile(handle) == 0) {
        const int error = errno_from(::GetLastError());
        ::CloseHandle(handle);
        return failed(error);
    }
    return descriptor_for(handle, _O_WRONLY);
}

OpenResult open_for_reading(const char* path)
{
    return opened(open_handle(path, GENERIC_READ, OPEN_EXISTING), _O_RDONLY);
}

OpenResult open_regular_file(const char* path)
{
    return is_regular_file(path) ? open_for_reading(path) : failed(EINVAL);
}

OpenResult create_new_file(const char* path)
{
    return opened(open_handle(path, GENERIC_WRITE, CREATE_NEW), _O_WRONLY);
}

long process_id()
{
    return static_cast<long>(::GetCurrentProcessId());
}

std::vector<std::string> names_in_folder(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE listing = ::FindFirstFileW((wide_path(folder) + L"\\*").c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") {
                names.push_back(narrow(name));
            }
        } while (::FindNextFileW(listing, &found) != 0);
        ::FindClose(listing);
    }
    return names;
}

// Devices (NUL, CON) and pipes are written where they stand; a symbolic
// link is replaced as a file would be (they are rare on Windows, and need
// rights to make).
OutputTarget resolve_output(const std::string& path)
{
    const HANDLE handle = ::CreateFileW(wide_path(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? OutputTarget{0, false, path}
                                             : OutputTarget{errno_from(error), false, path};
    }
    const bool on_disk = ::GetFileType(handle) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool linked = on_disk && ::GetFileInformationByHandle(handle, &information) != 0 &&
                        information.nNumberOfLinks > 1;
    ::CloseHandle(handle);
    if (on_disk && is_directory(path)) {
        return {EISDIR, false, path};
    }
    if (const int error = on_disk ? may_write(path) : 0; error != 0) {
        return {error, false, path};
    }
    return {0, !on_disk || linked, path, linked};
}

int may_write(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return errno_from(::GetLastError());
    }
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
}

// A new file takes its folder's permissions; its read-only attribute would
// have refused the replacing.
int keep_owner_and_mode(int, const std::string&)
{
    return 0;
}

std::size_t regular_file_size(int fd)
{
    const HANDLE handle = handle_of(fd);
    LARGE_INTEGER size{};
    return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) != 0 && size.QuadPart > 0 &&
                   static_cast<std::uintmax_t>(size.QuadPart) <= SIZE_MAX
               ? static_cast<std::size_t>(size.QuadPart)
               : 0;
}

int reserve_room(int, std::size_t)
{
    return 0;
}

int cut_file(int fd, std::size_t size)
{
    return ::_chsize_s(fd, static_cast<__int64>(size)) == 0 ? 0 : errno;
}

// Not looked for: Windows soon gives a process's number to another, so the
// number cannot tell that the file's maker is gone.
bool is_abandoned(const std::string&, long)
{
    return false;
}

OpenResult open_in_place(const std::string& path)
{
    return opened(open_handle(path, GENERIC_WRITE, OPEN_EXISTING), _O_WRONLY);
}

OpenResult open_standard_output()
{
    const int fd = ::_dup(1);
    return fd < 0 ? failed(errno) : OpenResult{OpenStatus::ok, fd, 0};
}

bool path_exists(const std::string& path)
{
    return ::GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int replace_file(const std::string& from, const std::string& to)
{
    return ::MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0
               ? 0
               : errno_from(::GetLastError());
}

int remove_file(const std::string& path)
{
    return ::DeleteFileW(wide_path(path).c_str()) != 0 ? 0 : errno_from(::GetLastError());
}

bool same_file(const std::string& a, const std::string& b)
{
    Identity first;
    Identity second;
    return identify_path(a, first) && identify_path(b, second) && first == second;
}

bool is_regular_file(const std::string& path)
{
    Identity identity;
    return identify_path(path, identity) && identity.regular;
}

namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// The length of a drive such as "C:" at the head of path, which a name
// without a separator may still have.
std::size_t drive_length(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':' && !is_separator(path[0]) ? 2 : 0;
}

}  // namespace

std::string folder_of(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    const std::size_t drive = drive_length(path);
    if (separator == std::string::npos) {
        return drive == 0 ? "." : path.substr(0, drive) + ".";
    }
    // A root ("\", "C:\") keeps its separator, or it would name another folder.
    const std::size_t head = path.find_first_not_of("/\\", drive);
    return separator < head ? path.substr(0, separator + 1) : path.substr(0, separator);
}

std::string name_of(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path.substr(drive_length(path)) : path.substr(separator + 1);
}

std::string absolute_path(const std::string& path)
{
    const std::wstring wide = wide_path(path);
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;  // then it stays as it is; the caller's open will say why
    }
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    full.resize(length);
    return narrow(full);
}

int close_file(int fd)
{
    return ::_close(fd) == 0 ? 0 : errno;
}

ReadResult FileSource::read(unsigned char* buffer, std::size_t capacity)
{
    DWORD count = 0;
    const DWORD wanted = capacity < INT_MAX ? static_cast<DWORD>(capacity) : INT_MAX;
    if (::ReadFile(handle_of(fd_), buffer, wanted, &count, nullptr) != 0) {
        return {count, 0};
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        return {0, 0};  // the writer of a pipe has gone: the end of the input
    }
    return {0, errno_from(error)};
}

int FileSink::write(const unsigned char* data, std::size_t length)
{
    while (length > 0) {
        DWORD count = 0;
        const DWORD wanted = length < INT_MAX ? static_cast<DWORD>(length) : INT_MAX;
        if (::WriteFile(handle_of(fd_), data, wanted, &count, nullptr) == 0) {
            return errno_from(::GetLastError());
        }
        if (count == 0) {
            return ENOSPC;  // no progress and no error: treat as a full device
        }
        data += count;
        length -= count;
    }
    return 0;
}

}  // namespace tavlon
