// One line under the controls for what the page must tell the writer about their work: where a
// file went, why nothing was saved, that another tab changed the kept work. It stays until the
// next notice or until it is closed, and screen readers announce it.

export interface NoticeAction {
  label: string;
  className: string;
  run: () => void;
}

export class NoticeBar {
  readonly element: HTMLElement;
  private readonly message: HTMLElement;
  private readonly actions: HTMLElement;

  constructor(closeLabel: string) {
    this.element = document.createElement("div");
    this.element.className = "notice";
    this.element.setAttribute("role", "status");
    this.element.hidden = true;
    this.message = document.createElement("span");
    this.message.className = "notice-message";
    this.actions = document.createElement("span");
    this.actions.className = "notice-actions";
    const close = document.createElement("button");
    close.type = "button";
    close.className = "notice-close";
    close.textContent = "×";
    close.setAttribute("aria-label", closeLabel);
    close.addEventListener("click", () => this.clear());
    this.element.append(this.message, this.actions, close);
  }

  show(kind: "info" | "warning", text: string, actions: NoticeAction[] = []): void {
    this.element.dataset.kind = kind;
    this.message.textContent = text;
    this.actions.replaceChildren(
      ...actions.map(({ label, className, run }) => {
        const action = document.createElement("button");
        action.type = "button";
        action.className = className;
        action.textContent = label;
        action.addEventListener("click", () => {
          this.clear();
          run();
        });
        return action;
      }),
    );
    this.element.hidden = false;
  }

  clear(): void {
    this.element.hidden = true;
    this.message.textContent = "";
    this.actions.replaceChildren();
  }
}
