export interface HostEvent<T> {
  event: string;
  payload: T;
}

export interface QuilloraHost {
  invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T>(eventName: string, handler: (event: HostEvent<T>) => void): () => void;
  startDragging(): Promise<void>;
}

declare global {
  interface Window {
    quilloraHost?: QuilloraHost;
  }
}
