// A folder on disk that holds the writer's files, opened through the browser's File System
// Access API where it has one (Chromium, also from file://): the three input files are read
// from it, and each Save writes its file back there, as the console program finds them.
// Writes go through the API's writable stream, which replaces the file only once all of it is
// written: a failed save leaves the file as it was.

interface DirectoryPickerOptions {
  id?: string;
  mode?: "read" | "readwrite";
}

declare global {
  interface Window {
    showDirectoryPicker?: (options?: DirectoryPickerOptions) => Promise<FileSystemDirectoryHandle>;
  }
}

export function folderAccessAvailable(): boolean {
  return typeof window.showDirectoryPicker === "function";
}

export class WorkFolder {
  private constructor(private readonly handle: FileSystemDirectoryHandle) {}

  /** Asks the writer for a folder, with the right to write into it; null when they cancel. */
  static async pick(): Promise<WorkFolder | null> {
    try {
      return new WorkFolder(
        await window.showDirectoryPicker!({ id: "sakubun", mode: "readwrite" }),
      );
    } catch (error) {
      if (error instanceof DOMException && error.name === "AbortError") return null;
      throw error;
    }
  }

  get name(): string {
    return this.handle.name;
  }

  /** The bytes of the file `name` in the folder; null when there is none. */
  async read(name: string): Promise<Uint8Array | null> {
    let file: FileSystemFileHandle;
    try {
      file = await this.handle.getFileHandle(name);
    } catch (error) {
      if (
        error instanceof DOMException &&
        (error.name === "NotFoundError" || error.name === "TypeMismatchError")
      )
        return null;
      throw error;
    }
    return new Uint8Array(await (await file.getFile()).arrayBuffer());
  }

  async write(name: string, bytes: Uint8Array): Promise<void> {
    const file = await this.handle.getFileHandle(name, { create: true });
    const writable = await file.createWritable();
    try {
      await writable.write(bytes as BufferSource);
      await writable.close();
    } catch (error) {
      await writable.abort().catch(() => undefined);
      throw error;
    }
  }
}
